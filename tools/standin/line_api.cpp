/*
 * Answers the line-list POST: it waits out the configured delay, deciphers and checks the form's
 * user and password, then reserves a block of numbers and builds the body from them. The lines of
 * an answer are passed to the account's day under the deciphered user.
 */
#include "line_api.h"

#include <algorithm>
#include <chrono>

#include "account_day.h"
#include "http_router.h"
#include "lib/tavrosk/tavrosk.h"
#include "line_list.h"
#include "provider_envelope.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";

awaitable<HttpReply> lineList(const HttpRequest& request, StandinControls& controls,
                              AccountDay& day, const std::string& key) {
  // One copy serves the whole request, so settings changed during the delay don't affect this
  // answer.
  const auto settings = controls.lineListSettings();
  if (settings.delayMs > 0) co_await timeout(std::chrono::milliseconds(settings.delayMs));

  const auto user = tavrosk::TkDecode(findField(request.form, "user").value_or(""), key);
  const auto password = tavrosk::TkDecode(findField(request.form, "pwd").value_or(""), key);
  if (user.empty() || !controls.acceptsPlainLogin(user, password)) {
    co_return HttpReply{200, kJsonType, R"({"code":-1,"msg":"auth failed","data":null})"};
  }

  const auto query = lineQueryFrom(request.form);
  const int count = lineCount(query, settings);
  // lineCount never returns a negative, so the cast can't wrap. The numbers are used up even when
  // a fault body then carries no lines.
  const auto first = controls.reserveLineNumbers(static_cast<std::uint64_t>(count));
  const bool json = settings.fault != LineListFault::NotJson;
  const auto handedOut = [&](const nlohmann::ordered_json& lines) { day.handOut(user, lines); };
  auto body = lineListBody(query, settings, count, first, key, handedOut, controls.linePatches());
  co_return HttpReply{200, json ? kJsonType : "text/html; charset=utf-8", std::move(body)};
}

}  // namespace

void addLineRoutes(HttpRouter& router, StandinControls& controls, AccountDay& day,
                   std::string cipherKey) {
  // The handler refers to controls and day, and the coroutine to the key inside this closure, so
  // all three must outlive the requests.
  router.add("POST", "/v2/get_line_list",
             [&controls, &day, key = std::move(cipherKey)](const HttpRequest& request) {
               return lineList(request, controls, day, key);
             });
}

}  // namespace kiv::standin
