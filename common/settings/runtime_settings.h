#pragma once

#include <string>

// The provider's addresses: build settings that the environment may override,
// so that tests and local runs can point the program at the stand-in provider.
namespace kiv::settings {

// Base URL of the account API (KIV_ACCOUNT_API_URL), without a trailing "/".
std::string accountApiUrl();
// Base URL of the line-resource API (KIV_LINE_API_URL), without a trailing "/".
std::string lineApiUrl();
// The page of the browser sign-in (KIV_BROWSER_SIGN_IN_URL, else the build
// setting); when neither names one, the account API's "/web/googlelogin",
// so that a build pointed at the stand-in signs in locally.
std::string browserSignInUrl();
// Host of the default gateway (KIV_GATEWAY_HOST).
std::string gatewayHost();
// Host of the IP-information service that charges reach (KIV_IPINFO_HOST).
std::string ipInfoHost();
// The shared key of the message cipher (a build setting only).
const std::string& cipherKey();

}  // namespace kiv::settings
