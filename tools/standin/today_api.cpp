/*
 * Answers the account routes for the today list: reading it, adding one line or a batch, and
 * refunding a line. Both adding routes turn their input into a Report and hand it to addReported,
 * which merges it with what the list already holds for that IP. A handler that has changed the
 * list calls remember(context) before it answers.
 */
#include <charconv>
#include <optional>

#include "account_state.h"
#include "http_router.h"
#include "lib/tavrosk/tavrosk.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "provider_records.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

// The whole text has to be one int: "3" gives 3, while "", "3x", " 3" and "99999999999" (out of
// range) give nothing.
std::optional<int> numberIn(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// What a reported line carries; the rest comes from the line as it was handed out.
struct Report {
  // Both adding handlers fill a Report by position and all its fields are strings, so a changed
  // order here still compiles and must be repeated in addToday and addTodayBatch.
  std::string ip;
  std::string sn;  // plain, as the user interface reports it (enciphered is read too)
  std::string server;
  std::string country;
  std::string state;
  std::string city;
  std::string sessionId;
  std::string type;
};

std::string orKnown(const std::string& reported, const std::string& known) {
  return reported.empty() ? known : reported;
}

void addReported(ProviderContext& context, const std::string& user, const Report& report) {
  const auto serial = plainSerial(report.sn, context.cipherKey);
  // Searched by IP alone, so a new serial on a known IP still inherits what a report doesn't
  // carry, such as isp, postal and the online flag.
  TodayEntry entry = context.account.lists.findToday(user, report.ip).value_or(TodayEntry{});
  entry.serial = serial;
  entry.sn = tavrosk::TkEncode(serial, context.cipherKey);
  entry.server = orKnown(plainSerial(report.server, context.cipherKey), entry.server);
  entry.ip = report.ip;
  entry.country = orKnown(report.country, entry.country);
  entry.state = orKnown(report.state, entry.state);
  entry.city = orKnown(report.city, entry.city);
  entry.sessionId = report.sessionId;
  entry.bindTime = unixNow();
  // Without a readable type the line counts as traffic (3). The list replaces only an entry of the
  // same type, so one of type 0 for this IP stays beside the new one.
  entry.type = numberIn(report.type).value_or(kTodayTraffic);
  context.account.lists.addToday(user, std::move(entry));
}

HttpReply todayInfo(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  // The session names the account; the form's enciphered "username" says the same.
  const auto type = numberIn(formText(request, "type"));
  auto items = nlohmann::ordered_json::array();
  for (const auto& entry : context.account.lists.today(user)) {
    // Without a readable type every entry passes; "3" leaves only the traffic ones.
    if (!type || entry.type == *type) items.push_back(todayItemJson(entry, user));
  }
  return providerSuccess(std::move(items));
}

HttpReply addToday(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  const auto text = [&](const char* name) { return formText(request, name); };
  const Report report{text("ip"),    text("sn"),   text("server"),    text("country"),
                      text("state"), text("city"), text("sessionId"), text("ttype")};
  if (report.ip.empty() || report.sn.empty()) {
    return providerAnswer(kCodeFailure, "ip and sn are required");
  }
  addReported(context, user, report);
  remember(context);
  return providerSuccess();
}

// A missing key and null both read as empty, and a number becomes its text, so a "ttype" of 3 or
// "3" ends up the same.
std::string textIn(const nlohmann::json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : found->dump();
}

HttpReply addTodayBatch(const HttpRequest& request, ProviderContext& context,
                        const std::string& user) {
  // With exceptions off, text that isn't JSON gives a discarded value, which the array check below
  // refuses.
  const auto items = nlohmann::json::parse(formText(request, "data"), nullptr, false);
  if (!items.is_array()) return providerAnswer(kCodeFailure, "data must be a JSON list");
  int added = 0;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const Report report{textIn(item, "ip"),         textIn(item, "sn"),    textIn(item, "server"),
                        textIn(item, "country"),    textIn(item, "state"), textIn(item, "city"),
                        textIn(item, "session_id"), textIn(item, "ttype")};
    // An unusable item is left out without failing the batch: of three items with one lacking its
    // sn, two are added and count is 2.
    if (report.ip.empty() || report.sn.empty()) continue;
    addReported(context, user, report);
    ++added;
  }
  if (added > 0) remember(context);
  return providerSuccess({{"count", added}});
}

// A line is refunded once, and only while it is offline: a line that still works is the
// customer's to use.
HttpReply returnIp(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  const auto ip = formText(request, "ip");
  const auto serial = plainSerial(formText(request, "sn"), context.cipherKey);
  auto& lists = context.account.lists;
  // The result is a copy, so it doesn't depend on the list once the line is removed.
  const auto entry = ip.empty() ? std::nullopt : lists.findToday(user, ip, serial);
  if (!entry) return providerAnswer(kCodeFailure, "The IP is not in today's list");
  if (entry->online) return providerAnswer(kCodeFailure, "The IP is still online");
  lists.removeToday(user, ip, serial);
  const auto balance = context.controls.addIpBalance(user, 1);
  remember(context);
  return providerAnswer(kCodeSuccess, "The IP has been returned", {{"ip", ip}, {"ipNum", balance}});
}

}  // namespace

void addTodayRoutes(HttpRouter& router, ProviderContext& context) {
  addAccountRoute(router, context, "/v2/get_today_info", todayInfo);
  addAccountRoute(router, context, "/api/add_today_list", addToday);
  addAccountRoute(router, context, "/api/add_today_list_batch", addTodayBatch);
  addAccountRoute(router, context, "/api/return_ip", returnIp);
}

}  // namespace kiv::standin
