#include "line_api.h"

#include <algorithm>
#include <chrono>

#include "http_router.h"
#include "lib/tavrosk/tavrosk.h"
#include "line_list.h"
#include "provider_envelope.h"
#include "provider_records.h"
#include "standin_controls.h"
#include "user_lists.h"

namespace kiv::standin {
namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";

// The first lines of an answer become the account's newest today entries, in the answer's
// order; beyond the list's limit they would only push one another out.
void recordHandedOut(UserLists& lists, const std::string& user, const nlohmann::ordered_json& lines,
                     const std::string& key) {
  const auto now = unixNow();
  const auto kept = std::min(lines.size(), UserLists::kTodayLimit);
  for (auto i = kept; i > 0; --i) {
    lists.addToday(user, todayEntryFromLine(lines[i - 1], key, now));
  }
}

awaitable<HttpReply> lineList(const HttpRequest& request, StandinControls& controls,
                              UserLists& lists, const std::string& key) {
  const auto settings = controls.lineListSettings();
  if (settings.delayMs > 0) co_await timeout(std::chrono::milliseconds(settings.delayMs));

  const auto user = tavrosk::TkDecode(findField(request.form, "user").value_or(""), key);
  const auto password = tavrosk::TkDecode(findField(request.form, "pwd").value_or(""), key);
  if (user.empty() || !controls.acceptsPlainLogin(user, password)) {
    co_return HttpReply{200, kJsonType, R"({"code":-1,"msg":"auth failed","data":null})"};
  }

  const auto query = lineQueryFrom(request.form);
  const int count = lineCount(query, settings);
  const auto first = controls.reserveLineNumbers(static_cast<std::uint64_t>(count));
  const bool json = settings.fault != LineListFault::NotJson;
  const auto handedOut = [&](const nlohmann::ordered_json& lines) {
    recordHandedOut(lists, user, lines, key);
  };
  auto body = lineListBody(query, settings, count, first, key, handedOut, controls.linePatches());
  co_return HttpReply{200, json ? kJsonType : "text/html; charset=utf-8", std::move(body)};
}

}  // namespace

void addLineRoutes(HttpRouter& router, StandinControls& controls, UserLists& lists,
                   std::string cipherKey) {
  router.add("POST", "/v2/get_line_list",
             [&controls, &lists, key = std::move(cipherKey)](const HttpRequest& request) {
               return lineList(request, controls, lists, key);
             });
}

}  // namespace kiv::standin
