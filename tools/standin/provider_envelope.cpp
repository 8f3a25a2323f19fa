/*
 * Turns plain handler functions into provider routes and wraps their results in the common
 * envelope. A signed-in route reads the session token from the request, looks up its user in the
 * session table and calls the handler only when there is one; otherwise pleaseLogin() answers. The
 * helpers keep no state of their own.
 */
#include "provider_envelope.h"

#include <chrono>

#include "http_router.h"
#include "session_table.h"

namespace kiv::standin {
// "data" is present in each envelope; without an argument it is null.
HttpReply providerAnswer(int code, std::string_view msg, nlohmann::ordered_json data) {
  return HttpReply::json({{"code", code}, {"msg", msg}, {"data", std::move(data)}});
}

HttpReply providerSuccess(nlohmann::ordered_json data) {
  return providerAnswer(kCodeSuccess, "success", std::move(data));
}

HttpReply pleaseLogin() { return providerAnswer(kCodeFailure, "please login"); }

std::string formText(const HttpRequest& request, std::string_view name) {
  return findField(request.form, name).value_or("");
}

std::string sessionToken(const HttpRequest& request) {
  // A header that is present but empty still wins, so the form field is not consulted then.
  if (request.hasHeader("session-id")) return request.header("session-id");
  return formText(request, "session-id");
}

std::optional<std::string> signedInUser(const HttpRequest& request, const SessionTable& sessions) {
  const auto token = sessionToken(request);
  if (token.empty()) return std::nullopt;
  return sessions.userOf(token);
}

std::string callerAddress(const HttpRequest& request) {
  const auto& remote = request.remote;
  // An IPv6 address stands in brackets: "[::1]:5000" has its "]" at position 4, so three
  // characters from position 1 give "::1". Otherwise the text is cut at its last colon.
  if (remote.starts_with("[")) return remote.substr(1, remote.find(']') - 1);
  return remote.substr(0, remote.rfind(':'));
}

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void addProviderRoute(HttpRouter& router, std::string method, std::string path,
                      ProviderHandler handler) {
  router.add(std::move(method), std::move(path),
             [handler = std::move(handler)](const HttpRequest& request) {
               return ready(handler(request));
             });
}

void addSignedInRoute(HttpRouter& router, std::string path, const SessionTable& sessions,
                      SignedInHandler handler) {
  // The table is captured by reference and has to outlive the router's routes; the handler is
  // moved into the closure.
  addProviderRoute(router, "POST", std::move(path),
                   [&sessions, handler = std::move(handler)](const HttpRequest& request) {
                     const auto user = signedInUser(request, sessions);
                     return user ? handler(request, *user) : pleaseLogin();
                   });
}

}  // namespace kiv::standin
