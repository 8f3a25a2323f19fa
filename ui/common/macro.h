#pragma once

#include <QString>

// Addresses and fixed values that the whole user interface shares.
namespace kiv::ui {

// Base URL of the provider's account API (build setting, KIV_ACCOUNT_API_URL overrides).
QString accountApiBaseUrl();
// Base URL of the provider's line-resource API (build setting, KIV_LINE_API_URL overrides).
QString lineApiBaseUrl();
// The provider's browser sign-in page, without its query (build setting,
// KIV_BROWSER_SIGN_IN_URL overrides; by default the account API's own page).
QString browserSignInUrl();

// The engine's control API port and the UDP port of its reports.
inline constexpr int kEngineApiPort = 10456;
inline constexpr int kEngineUdpPort = 10003;

// Names of the host's channels.
inline constexpr char kProxyChannel[] = "s5_proxy_plugin";
inline constexpr char kOpenFileChannel[] = "s5_openfile_plugin";

}  // namespace kiv::ui
