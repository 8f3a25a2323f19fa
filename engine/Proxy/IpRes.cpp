/*
 * Binds many lines to ports in one request, by two routes. The extraction route checks a link's
 * query, fetches lines from the provider, binds them from a starting port upwards, adds them to
 * the today list, answers the caller and then reports them. The batch route takes finished line
 * records from a form and binds each on the port it names, without itself changing the IP balance
 * or the today list. Both start a charge only once the port is bound. The extraction's steps keep
 * their order because the report takes the bound lines away by move.
 */
#include "Proxy/IpRes.h"

#include <algorithm>
#include <optional>

#include "Proxy/Center.h"
#include "Proxy/engine_state.h"
#include "Proxy/mask_ip.h"
#include "Proxy/port_binding.h"
#include "Proxy/route_log.h"
#include "Proxy/today_file.h"
#include "Proxy/udp_reports.h"
#include "lib/lib.h"
#include "lib/tavrosk/tavrosk.h"
#include "lib/utils/functions.h"
#include "lib/utils/go_text.h"
#include "lib/utils/log.h"
#include "settings/runtime_settings.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Several failures share this answer: half an IP range, a provider without IPs, an empty list and
// no port bound. Only the reason on the log's end line tells them apart.
constexpr char kNoUsableIp[] = "No usable IP was obtained";

// The query of the extraction link, defaults applied.
struct ExtractionQuery {
  std::string country, stateName, city, isp, zip;
  std::string numText;
  std::string startIp, endIp;
  std::string portText;
  std::string answerForm;
  std::string authText;
  std::string region;  // "US", "SG", "DE" or "Auto"
};

// The match is exact and case-sensitive, so "na" or a missing parameter gives "Auto".
std::string regionOf(const std::string& ps) {
  if (ps == "NA") return "US";
  if (ps == "AS") return "SG";
  if (ps == "EU") return "DE";
  return "Auto";
}

// The values fill ExtractionQuery by position, and every field is a string, so two swapped entries
// would still compile. Keep this order equal to the order of the fields.
ExtractionQuery readExtractionQuery(const FormFields& query) {
  return {query.value("country"),  query.value("state"),     query.value("city"),
          query.value("isp"),      query.value("zip"),       query.value("num", "1"),
          query.value("startip"),  query.value("endip"),     query.value("port", "45000"),
          query.value("t", "txt"), query.value("auth", "0"), regionOf(query.value("ps", "auto"))};
}

// Why an extraction is refused before the provider is asked: the answer and
// the end line's reason (none: no end line is written).
struct Refusal {
  std::string answer;
  std::optional<std::string> endReason;
};

// The checks run in order and the first that fails decides the answer. Nothing has been bound or
// charged yet.
std::optional<Refusal> refuseExtraction(const ExtractionQuery& q) {
  // A range needs both ends or neither; one alone is refused.
  if (q.startIp.empty() != q.endIp.empty()) return Refusal{kNoUsableIp, " reason=ip_range_invalid"};
  const auto num = parseDecimal(q.numText);
  if (!num) return Refusal{"PARAMETER_ERROR", " reason=num_parse_error"};
  const std::int64_t firstPort = numberOrZero(q.portText);
  // The last port needed is first + num - 1: from 65530, six lines end at 65535 and pass, while
  // seven would need 65536 and are refused. This bound is what lets the binding loop add its index
  // to the first port without leaving the valid range.
  if (firstPort < 1 || firstPort > 65535 || (*num > 0 && firstPort + *num - 1 > 65535)) {
    return Refusal{"PARAMETER_ERROR", " reason=port_range_invalid"};
  }
  // The balance is compared only when auth reads as zero; any other number skips this check.
  if (numberOrZero(q.authText) == 0 && state().ipBalance.load() < *num) {
    return Refusal{"Insufficient number of remaining IP", std::nullopt};
  }
  return std::nullopt;
}

// The link's word "random" reaches the provider as an empty field.
std::string orEmptyWhenRandom(const std::string& value) {
  return value == "random" ? std::string() : value;
}

FormMap providerForm(const ExtractionQuery& q) {
  const Auth& auth = state().auth;
  FormMap form = {{"country", orEmptyWhenRandom(q.country)},
                  {"state", orEmptyWhenRandom(q.stateName)},
                  {"city", orEmptyWhenRandom(q.city)},
                  {"postal", orEmptyWhenRandom(q.zip)},
                  {"isp", orEmptyWhenRandom(q.isp)},
                  {"num", q.numText},
                  {"user", tavrosk::TkEncode(auth.User, settings::cipherKey())},
                  {"pwd", tavrosk::TkEncode(auth.Password, settings::cipherKey())}};
  // The range keys are left out of the form, not sent empty, when the link gave no range.
  if (!q.startIp.empty()) form["startip"] = q.startIp;
  if (!q.endIp.empty()) form["endip"] = q.endIp;
  return form;
}

void logExtractionParams(const RouteLog& log, const ExtractionQuery& q) {
  logLine(
      fmt::format("batch_get_ip params rid={} country={} state={} city={} isp={} zip={} num={} "
                  "startip_masked={} endip_masked={} region={} auth_type={}",
                  log.rid(), q.country, q.stateName, q.city, q.isp, q.zip, q.numText,
                  maskIp(q.startIp), maskIp(q.endIp), q.region, q.authText));
}

// What the provider's answer means for the caller: the lines, or the text to
// answer and the end line's reason.
struct ProviderLines {
  std::optional<HttpResponseLine> lines;
  std::optional<std::string> answer;  // none: no body at all
  std::string endReason;
};

// The four outcomes are told apart by the result: lines set means go on, an answer means send that
// text, and neither means send nothing.
ProviderLines readProviderAnswer(const std::string& answer) {
  // Looked for in the raw text before parsing, so this answer gives the no-IP text even if the
  // rest of it would not parse.
  if (answer.find("\"code\":-1") != std::string::npos) {
    return {std::nullopt, kNoUsableIp, " reason=no_ip"};
  }
  std::string parseError;
  auto lines = readHttpResponseLine(answer, parseError);
  if (!lines) return {std::nullopt, answer + ":" + parseError, ""};
  if (lines->Code != 0) return {std::nullopt, std::nullopt, ""};  // the body stays empty
  if (lines->Data.empty()) return {std::nullopt, kNoUsableIp, " reason=empty_line_list"};
  return {std::move(lines), std::nullopt, ""};
}

// The lines of one extraction once bound, and the answers that list them.
struct BoundLines {
  std::vector<IpInfo> lines;
  nlohmann::ordered_json ipPorts = nlohmann::ordered_json::array();
  std::string text;
};

// Binds the first lines delivered, at most as many as the query asked for (a
// provider that sends more does not get more ports bound or charged); a line
// whose port can't listen is left out. The counter falls by the lines bound.
BoundLines bindExtractedLines(const std::vector<IpInfo>& delivered, const ExtractionQuery& q,
                              const RouteLog& log) {
  EngineState& s = state();
  // A zero or negative num becomes 0 here, before the cast to an unsigned size that would turn -1
  // into a huge count. Nothing is then bound and the caller gets the no-IP answer.
  const std::int64_t asked = std::max<std::int64_t>(0, parseDecimal(q.numText).value_or(0));
  const std::size_t count = std::min(delivered.size(), static_cast<std::size_t>(asked));
  std::size_t listedBefore = 0;
  {
    // The lock covers only this read, not the binding below. The size serves just to number the
    // printed rows.
    std::lock_guard lock(s.todayLock);
    listedBefore = s.todayList ? s.todayList->size() : 0;
  }
  const std::int64_t firstPort = numberOrZero(q.portText);
  const std::int64_t checkType = numberOrZero(q.authText);
  const std::string innerIp = s.auth.InnerIp;
  BoundLines bound;
  for (std::size_t i = 0; i < count; ++i) {
    IpInfo line = delivered[i];
    // The port follows the index in the delivered list, not the number bound so far. From 45000
    // with the second line failing, the bound ports are 45000 and 45002.
    line.Port = static_cast<int>(firstPort + static_cast<std::int64_t>(i));
    line.CheckType = static_cast<int>(checkType);
    line.BindTime = unixSeconds();
    line.IsOnline = true;
    line.IsUsable = true;
    const Session session = extractedSession(line, line.Port, checkType, q.region);
    if (!bindPort(session)) {
      logLine("batch_get_ip listen failed rid=" + log.rid() + " port=" + std::to_string(line.Port));
      continue;
    }
    startCharge(session, {});
    bound.ipPorts.push_back(toJson(IpPort{innerIp, line.Port}));
    bound.text += innerIp + ":" + std::to_string(line.Port) + "\r\n";
    // The row number is taken before the line is added, so with three lines already listed the
    // first new one prints as 3.
    printLine(fmt::format("{}\t|{}\t|{}\t|{}\t\t|{}\t|{}\t|{}\t|{}",
                          listedBefore + bound.lines.size(), line.Sn, line.Ip, line.Country,
                          line.City, line.Port, boolText(line.IsOnline), boolText(line.IsUsable)));
    // Moved last, because the answers and the printed row above still read the line.
    bound.lines.push_back(std::move(line));
  }
  s.ipBalance.fetch_sub(static_cast<std::int64_t>(bound.lines.size()));
  return bound;
}

void recordTodayLines(const std::vector<IpInfo>& lines) {
  EngineState& s = state();
  std::lock_guard lock(s.todayLock);
  // Turns the null list into an empty one on first use, so the insert has a vector to append to.
  if (!s.todayList) s.todayList.emplace();
  s.todayList->insert(s.todayList->end(), lines.begin(), lines.end());
  // Saved while the lock is still held, so that two extractions can't write their files in the
  // opposite order to their inserts. The whole list is passed, not just the new lines.
  saveTodayListFile(s.auth.User, *s.todayList);
}

// Binds one item of a today-list batch; items without three area parts or
// whose serial or server doesn't decipher are passed over.
void bindTodayItem(const LineInfo& item, const std::string& chargeFailureLog) {
  const auto area = splitArea(item.Area);
  if (area.size() < 3 || !isPortNumber(item.Port)) return;
  std::string sn = tavrosk::TkDecode(item.Sn, settings::cipherKey());
  std::string server = tavrosk::TkDecode(item.Server, settings::cipherKey());
  // An empty result counts as failed deciphering, so such an item never reaches bindPort.
  if (sn.empty() || server.empty()) return;
  const Session session = lineSession(item, std::move(sn), std::move(server), area);
  if (bindPort(session)) startCharge(session, chargeFailureLog);
}

}  // namespace

awaitable<void> BatchSetPortSession(ControlExchange& exchange) {
  RouteLog log("batch_get_ip", exchange.request);
  const ExtractionQuery query = readExtractionQuery(exchange.request.query());
  if (auto refusal = refuseExtraction(query)) {
    co_await exchange.reply(TextReturn(refusal->answer));
    if (refusal->endReason) log.end(*refusal->endReason);
    co_return;
  }
  logExtractionParams(log, query);
  const std::string answer =
      co_await PostWithFormData(settings::lineApiUrl() + "/v2/get_line_list", providerForm(query));
  ProviderLines provided = readProviderAnswer(answer);
  if (!provided.lines) {
    // With neither lines nor an answer, no reply is made here and only the end line is written.
    if (provided.answer) co_await exchange.reply(TextReturn(*provided.answer));
    log.end(provided.endReason);
    co_return;
  }
  BoundLines bound = bindExtractedLines(provided.lines->Data, query, log);
  if (bound.lines.empty()) {
    co_await exchange.reply(TextReturn(kNoUsableIp));
    log.end(" reason=no_port_bound");
    co_return;
  }
  // Copies the lines, so they are still there for the count in the log and for the report.
  recordTodayLines(bound.lines);
  // (Built before the co_await: GCC 12 mishandles conditional temporaries in it.)
  ControlResponse response =
      query.answerForm == "txt" ? TextReturn(bound.text) : TextReturn(htmlSafeJson(bound.ipPorts));
  co_await exchange.reply(std::move(response));
  logLine(fmt::format("batch_get_ip success rid={} count={} assigned_start_port={} duration={}",
                      log.rid(), bound.lines.size(), numberOrZero(query.portText), log.duration()));
  // Awaited after the reply, so the caller's answer doesn't wait for the report. The lines are
  // moved out here; nothing below may read them.
  co_await sendLineReport(provided.lines->Code, provided.lines->Msg, std::move(bound.lines));
  log.end();
}

awaitable<void> BatchSetPortSessionForToday(ControlExchange& exchange) {
  RouteLog log("batch_set_today", exchange.request);
  const std::string data = exchange.request.form().value("data");
  std::string parseError;
  const auto items = readLineInfoList(data, parseError);
  if (!items) {
    // A form that doesn't parse also answers code 0 and "OK"; only the data field differs, holding
    // the parse error.
    co_await exchange.reply(JsonReturn(0, "OK", parseError));
    log.end();
    co_return;
  }
  logLine(fmt::format("batch_set_today parsed rid={} items={}", log.rid(), items->size()));
  for (const LineInfo& item : *items) {
    bindTodayItem(item, "batch_set_today refreshUserSn error rid=" + log.rid());
  }
  // Echoes the form's data unchanged, whatever number of items was bound, so the answer doesn't
  // show which were passed over.
  co_await exchange.reply(JsonReturn(0, "OK", data));
  log.end();
}

}  // namespace kiv::engine::proxy
