#include "Proxy/IpRes.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "Proxy/Auth.h"
#include "Proxy/Center.h"
#include "Proxy/engine_state.h"
#include "Proxy/listener.h"
#include "Proxy/mask_ip.h"
#include "Proxy/route_log.h"
#include "Proxy/today_file.h"
#include "Proxy/udp_reports.h"
#include "lib/lib.h"
#include "lib/tavrosk/tavrosk.h"
#include "lib/utils/functions.h"
#include "lib/utils/go_text.h"
#include "lib/utils/log.h"
#include "lib/utils/runtime.h"
#include "settings/runtime_settings.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

constexpr char kNoUsableIp[] = "No usable IP was obtained";

std::string regionOf(const std::string& ps) {
  if (ps == "NA") return "US";
  if (ps == "AS") return "SG";
  if (ps == "EU") return "DE";
  return "Auto";
}

std::string orEmptyWhenRandom(const std::string& value) {
  return value == "random" ? std::string() : value;
}

// Charges a binding on its own task; the caller does not wait for it.
void startCharge(Session session, std::string onErrorLogPrefix) {
  asio::co_spawn(
      Runtime::instance().control(),
      [session = std::move(session), prefix = std::move(onErrorLogPrefix)]() -> awaitable<void> {
        const Status charged = co_await refreshUserSn(session);
        if (!charged && !prefix.empty()) {
          logLine(prefix + " port=" + std::to_string(session.Port) + " err=" + charged.error());
        }
      },
      asio::detached);
}

// Binds a session's port: starts the listener first, so that a port that
// can't be listened on never displaces the line from the port it is bound to.
bool bindSession(const Session& session) {
  EngineState& s = state();
  if (!HttpToSocks5("0.0.0.0:" + std::to_string(session.Port), session.Port, s.auth.User,
                    s.auth.Password)) {
    return false;
  }
  std::lock_guard lock(s.sessionLock);
  storeLineSession(session);
  return true;
}

}  // namespace

awaitable<void> BatchSetPortSession(ControlExchange& exchange) {
  const ControlRequest& request = exchange.request;
  RouteLog log("batch_get_ip", request);
  const FormFields& query = request.query();
  const std::string country = query.value("country");
  const std::string stateName = query.value("state");
  const std::string city = query.value("city");
  const std::string isp = query.value("isp");
  const std::string zip = query.value("zip");
  const std::string numText = query.value("num", "1");
  const std::string startIp = query.value("startip");
  const std::string endIp = query.value("endip");
  const std::string portText = query.value("port", "45000");
  const std::string answerForm = query.value("t", "txt");
  const std::string authText = query.value("auth", "0");
  const std::string region = regionOf(query.value("ps", "auto"));

  FormMap form = {{"country", orEmptyWhenRandom(country)},
                  {"state", orEmptyWhenRandom(stateName)},
                  {"city", orEmptyWhenRandom(city)},
                  {"postal", orEmptyWhenRandom(zip)},
                  {"isp", orEmptyWhenRandom(isp)}};
  if (!startIp.empty()) form["startip"] = startIp;
  if (!endIp.empty()) form["endip"] = endIp;

  if (startIp.empty() != endIp.empty()) {
    co_await exchange.reply(TextReturn(kNoUsableIp));
    log.end(" reason=ip_range_invalid");
    co_return;
  }
  const auto num = parseDecimal(numText);
  if (!num) {
    co_await exchange.reply(TextReturn("PARAMETER_ERROR"));
    log.end(" reason=num_parse_error");
    co_return;
  }
  const std::int64_t firstPort = numberOrZero(portText);
  if (firstPort < 1 || firstPort > 65535 || (*num > 0 && firstPort + *num - 1 > 65535)) {
    co_await exchange.reply(TextReturn("PARAMETER_ERROR"));
    log.end(" reason=port_range_invalid");
    co_return;
  }
  EngineState& s = state();
  const std::int64_t auth = numberOrZero(authText);
  if (auth == 0 && s.ipBalance.load() < *num) {
    co_await exchange.reply(TextReturn("Insufficient number of remaining IP"));
    co_return;
  }
  form["num"] = numText;
  form["user"] = tavrosk::TkEncode(s.auth.User, settings::cipherKey());
  form["pwd"] = tavrosk::TkEncode(s.auth.Password, settings::cipherKey());
  logLine(
      fmt::format("batch_get_ip params rid={} country={} state={} city={} isp={} zip={} num={} "
                  "startip_masked={} "
                  "endip_masked={} region={} auth_type={}",
                  log.rid(), country, stateName, city, isp, zip, numText, maskIp(startIp),
                  maskIp(endIp), region, authText));

  const std::string answer =
      co_await PostWithFormData(settings::lineApiUrl() + "/v2/get_line_list", form);
  if (answer.find("\"code\":-1") != std::string::npos) {
    co_await exchange.reply(TextReturn(kNoUsableIp));
    log.end(" reason=no_ip");
    co_return;
  }
  std::string parseError;
  auto lines = readHttpResponseLine(answer, parseError);
  if (!lines) {
    co_await exchange.reply(TextReturn(answer + ":" + parseError));
    log.end();
    co_return;
  }
  if (lines->Code != 0) {
    // Any other code: the body stays empty.
    log.end();
    co_return;
  }
  if (lines->Data.empty()) {
    co_await exchange.reply(TextReturn(kNoUsableIp));
    log.end(" reason=empty_line_list");
    co_return;
  }

  const auto delivered = static_cast<std::int64_t>(lines->Data.size());
  s.ipBalance.fetch_sub(delivered);
  std::size_t listedBefore = 0;
  {
    std::lock_guard lock(s.todayLock);
    listedBefore = s.todayList ? s.todayList->size() : 0;
  }
  std::vector<IpInfo> bound;
  std::vector<IpPort> ipPorts;
  std::string textAnswer;
  const std::string innerIp = s.auth.InnerIp;
  for (std::size_t i = 0; i < lines->Data.size(); ++i) {
    IpInfo line = lines->Data[i];
    const int port = static_cast<int>(firstPort + static_cast<std::int64_t>(i));
    line.Port = port;
    line.CheckType = static_cast<int>(auth);
    line.BindTime = unixSeconds();
    line.IsOnline = true;
    line.IsUsable = true;
    Session session;
    session.Port = port;
    session.Sn = tavrosk::TkDecode(line.Sn, settings::cipherKey());
    session.Server = tavrosk::TkDecode(line.Server, settings::cipherKey());
    session.ClientIp = line.Ip;
    session.Country = line.Country;
    session.State = line.State;
    session.City = withoutHyphens(line.City);
    session.SessionId = tavrosk::Md5(session.Sn + s.auth.Uuid);
    session.IpTime = std::to_string(s.auth.EffectiveTime);
    session.ServerRegion = region == "Auto" ? line.ServerRegion : region;
    session.CheckType = auth;
    session.Operator = line.Operator;
    session.PoolTag = line.PoolTag;
    session.BindType = 1;
    if (!bindSession(session)) {
      logLine("batch_get_ip listen failed rid=" + log.rid() + " port=" + std::to_string(port));
      continue;
    }
    startCharge(session, {});
    ipPorts.push_back({innerIp, port});
    textAnswer += innerIp + ":" + std::to_string(port) + "\r\n";
    printLine(fmt::format("{}\t|{}\t|{}\t|{}\t\t|{}\t|{}\t|{}\t|{}", listedBefore + bound.size(),
                          line.Sn, line.Ip, line.Country, line.City, line.Port,
                          boolText(line.IsOnline), boolText(line.IsUsable)));
    bound.push_back(std::move(line));
  }
  {
    std::lock_guard lock(s.todayLock);
    if (!s.todayList) s.todayList.emplace();
    s.todayList->insert(s.todayList->end(), bound.begin(), bound.end());
    saveTodayListFile(s.auth.User, *s.todayList);
  }
  if (answerForm == "txt") {
    co_await exchange.reply(TextReturn(textAnswer));
  } else {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& ipPort : ipPorts) list.push_back(toJson(ipPort));
    co_await exchange.reply(TextReturn(htmlSafeJson(list)));
  }
  logLine(fmt::format("batch_get_ip success rid={} count={} assigned_start_port={} duration={}",
                      log.rid(), bound.size(), firstPort, log.duration()));
  co_await sendLineReport(lines->Code, lines->Msg, std::move(bound));
  log.end();
}

awaitable<void> BatchSetPortSessionForToday(ControlExchange& exchange) {
  const ControlRequest& request = exchange.request;
  RouteLog log("batch_set_today", request);
  const std::string data = request.form().value("data");
  std::string parseError;
  auto items = readLineInfoList(data, parseError);
  if (!items) {
    co_await exchange.reply(JsonReturn(0, "OK", parseError));
    log.end();
    co_return;
  }
  logLine(fmt::format("batch_set_today parsed rid={} items={}", log.rid(), items->size()));
  EngineState& s = state();
  for (const LineInfo& item : *items) {
    const auto area = splitArea(item.Area);
    if (area.size() < 3 || !isPortNumber(item.Port)) continue;
    const std::string sn = tavrosk::TkDecode(item.Sn, settings::cipherKey());
    const std::string server = tavrosk::TkDecode(item.Server, settings::cipherKey());
    if (sn.empty() || server.empty()) continue;
    Session session;
    session.Port = static_cast<int>(item.Port);
    session.Sn = sn;
    session.Server = server;
    session.ClientIp = item.ClientIp;
    session.Country = area[0];
    session.City = withoutHyphens(area[1]);
    session.State = area[2];
    session.SessionId = item.SessionId;
    session.IpTime = std::to_string(s.auth.EffectiveTime);
    session.Type = item.UserType;
    session.FlowLimit = item.FlowLimit;
    session.ExpiredTime = item.ExpiredTime;
    session.ServerRegion = item.Region;
    session.CheckType = item.CheckType;
    session.PoolTag = item.PoolTag;
    session.Operator = item.Operator;
    if (!bindSession(session)) continue;
    startCharge(session, "batch_set_today refreshUserSn error rid=" + log.rid());
  }
  co_await exchange.reply(JsonReturn(0, "OK", data));
  log.end();
}

}  // namespace kiv::engine::proxy
