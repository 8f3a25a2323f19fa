#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "asio_common.h"
#include "http_types.h"

// The provider's answer envelope {"code", "msg", "data"} and what its routes read from a
// request: form texts, the signed-in account, the caller's address.
namespace kiv::standin {

class HttpRouter;
class SessionTable;

// The provider's codes that the user interface tells apart.
inline constexpr int kCodeSuccess = 0;
inline constexpr int kCodeFailure = -1;

HttpReply providerAnswer(int code, std::string_view msg, nlohmann::ordered_json data = nullptr);
HttpReply providerSuccess(nlohmann::ordered_json data = nullptr);
// What every route that needs a signed-in account answers without a known session.
HttpReply pleaseLogin();

// The form field's text; empty when absent.
std::string formText(const HttpRequest& request, std::string_view name);
// The "session-id" header; the form field of that name when the header is absent (the
// balance request also sends it in the form).
std::string sessionToken(const HttpRequest& request);
std::optional<std::string> signedInUser(const HttpRequest& request, const SessionTable& sessions);
// The caller's IP address, without its port.
std::string callerAddress(const HttpRequest& request);
std::int64_t unixNow();

using ProviderHandler = std::function<HttpReply(const HttpRequest&)>;
using SignedInHandler = std::function<HttpReply(const HttpRequest&, const std::string& user)>;

// The provider's routes answer at once, so they are plain functions wrapped here.
void addProviderRoute(HttpRouter& router, std::string method, std::string path,
                      ProviderHandler handler);
// POST routes that need a signed-in account; others get pleaseLogin().
void addSignedInRoute(HttpRouter& router, std::string path, const SessionTable& sessions,
                      SignedInHandler handler);

}  // namespace kiv::standin
