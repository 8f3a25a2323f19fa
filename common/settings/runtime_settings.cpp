/*
 * Resolves the addresses anew on each call, from the environment or else the build settings, so a
 * changed variable shows at the next call; the cipher key alone comes straight from the build.
 */
#include "settings/runtime_settings.h"

#include <cstdlib>

#include "kiv/build_settings.h"

namespace kiv::settings {
namespace {

std::string fromEnvironment(const char* name, const char* fallback) {
  // A variable set to empty text counts as unset, so it can't blank out a build setting.
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? std::string(value) : std::string(fallback);
}

// Callers append paths that begin with "/": "host//" becomes "host", and the joined address holds
// a single slash.
std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

std::string accountApiUrl() {
  return withoutTrailingSlash(fromEnvironment("KIV_ACCOUNT_API_URL", build::kAccountApiUrl));
}

std::string lineApiUrl() {
  return withoutTrailingSlash(fromEnvironment("KIV_LINE_API_URL", build::kLineApiUrl));
}

std::string browserSignInUrl() {
  const std::string page = fromEnvironment("KIV_BROWSER_SIGN_IN_URL", build::kBrowserSignInUrl);
  return page.empty() ? accountApiUrl() + "/web/googlelogin" : page;
}

std::string gatewayHost() { return fromEnvironment("KIV_GATEWAY_HOST", build::kGatewayHost); }

std::string ipInfoHost() { return fromEnvironment("KIV_IPINFO_HOST", build::kIpInfoHost); }

const std::string& cipherKey() {
  static const std::string key = build::kCipherKey;
  return key;
}

}  // namespace kiv::settings
