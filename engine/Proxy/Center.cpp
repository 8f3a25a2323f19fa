#include "Proxy/Center.h"

#include <nlohmann/json.hpp>

#include "Proxy/Auth.h"
#include "Proxy/engine_state.h"
#include "Proxy/listener.h"
#include "Proxy/mask_ip.h"
#include "Proxy/route_log.h"
#include "Proxy/udp_reports.h"
#include "lib/lib.h"
#include "lib/tavrosk/tavrosk.h"
#include "lib/utils/go_text.h"
#include "lib/utils/log.h"
#include "lib/utils/peer_policy.h"
#include "settings/runtime_settings.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;
using nlohmann::json;

namespace {

std::string any(const std::string& port) { return "0.0.0.0:" + port; }

// Removes a port's session and closes its listeners (session lock held).
void freePortLocked(int port) {
  state().sessions.erase(port);
  closePortListeners(port);
}

}  // namespace

std::vector<std::string> splitArea(const std::string& area) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = area.find('-', start);
    parts.push_back(
        area.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return parts;
}

void storeLineSession(Session session) {
  auto& sessions = state().sessions;
  const int port = session.Port;
  const std::string sn = session.Sn;
  sessions[port] = std::move(session);
  for (auto it = sessions.begin(); it != sessions.end();) {
    it = (it->first != port && it->second.Sn == sn) ? sessions.erase(it) : std::next(it);
  }
}

awaitable<void> SetPortSession(ControlExchange& exchange) {
  const ControlRequest& request = exchange.request;
  RouteLog log("set_port_session", request, RouteLog::StartLine::kWithUserAgent);
  const FormFields& form = request.form();
  const std::string userSession = form.value("user_session");
  const std::string area = form.value("area");
  const std::string snText = form.value("sn");
  const std::string serverText = form.value("server");
  const std::string clientIp = form.value("client_ip");
  const std::int64_t port = numberOrZero(form.value("port"));
  const std::string sessionId = form.value("session_id");
  const std::int64_t userType = numberOrZero(form.value("user_type"));
  const std::int64_t flowLimit = numberOrZero(form.value("flow_limit"));
  const std::int64_t expiredTime = numberOrZero(form.value("expired_time"));
  const std::string region = form.value("region");
  const std::int64_t checkType = numberOrZero(form.value("check_type"));
  const std::string poolTag = form.value("pool_tag", "0");
  const std::string operatorName = form.value("operator");

  printLine("poolTag----> " + poolTag);
  const json params = {{"area", area},
                       {"check_type", checkType},
                       {"client_ip_masked", maskAfterLastDot(clientIp)},
                       {"expired_time", expiredTime},
                       {"flow_limit", flowLimit},
                       {"operator", operatorName},
                       {"pool_tag", poolTag},
                       {"port", port},
                       {"region", region},
                       {"server_len", serverText.size()},
                       {"session_id_len", sessionId.size()},
                       {"sn_len", snText.size()},
                       {"user_session_len", userSession.size()},
                       {"user_type", userType}};
  logLine("set_port_session params rid=" + log.rid() + " " + htmlSafeJson(params));

  auto refuse = [&](const std::string& reason, const std::string& details) -> awaitable<void> {
    logLine("set_port_session validation failed rid=" + log.rid() + " reason=" + reason + details);
    co_await exchange.reply(JsonReturn(-1, reason));
    log.end();
  };

  const bool hasHyphen = area.find('-') != std::string::npos;
  if (snText.empty() || serverText.empty() || userSession.empty() || !isPortNumber(port) ||
      !hasHyphen || sessionId.empty()) {
    co_await refuse(
        "PARAMETER_ERROR",
        fmt::format(" snTk_empty={} serverTk_empty={} port={} userSession_empty={} area={} "
                    "has_hyphen={} sessionId_empty={}",
                    boolText(snText.empty()), boolText(serverText.empty()), port,
                    boolText(userSession.empty()), quoteText(area), boolText(hasHyphen),
                    boolText(sessionId.empty())));
    co_return;
  }
  const auto areaParts = splitArea(area);
  if (areaParts.size() < 3) {
    co_await refuse("ILLEGAL_PARAMETER2",
                    fmt::format(" areaArr_len={} area={}", areaParts.size(), quoteText(area)));
    co_return;
  }
  const std::string sn = tavrosk::TkDecode(snText, settings::cipherKey());
  if (sn.empty()) {
    co_await refuse("ILLEGAL_PARAMETER3", fmt::format(" snTk_len={}", snText.size()));
    co_return;
  }
  const std::string server = tavrosk::TkDecode(serverText, settings::cipherKey());
  if (server.empty()) {
    co_await refuse("ILLEGAL_PARAMETER4", fmt::format(" serverTk_len={}", serverText.size()));
    co_return;
  }
  const std::string& country = areaParts[0];
  const std::string city = withoutHyphens(areaParts[1]);
  const std::string& stateName = areaParts[2];
  if (stateName.empty()) {
    co_await refuse("ILLEGAL_PARAMETER5", fmt::format(" area={}", quoteText(area)));
    co_return;
  }
  const json decoded = {{"check_type", checkType},     {"city", city},
                        {"country", country},          {"region", region},
                        {"server_len", server.size()}, {"sn_len", sn.size()},
                        {"state", stateName}};
  logLine("set_port_session decoded rid=" + log.rid() + " " + htmlSafeJson(decoded));

  EngineState& s = state();
  const std::int64_t balance = s.ipBalance.load();
  Session session;
  session.Port = static_cast<int>(port);
  session.Sn = sn;
  session.Server = server;
  session.ClientIp = clientIp;
  session.Country = country;
  session.City = city;
  session.State = stateName;
  session.SessionId = sessionId;
  session.IpTime = std::to_string(s.auth.EffectiveTime);
  session.Type = userType;
  session.FlowLimit = flowLimit;
  session.ExpiredTime = expiredTime;
  session.ServerRegion = region;
  session.CheckType = checkType;
  session.PoolTag = poolTag;
  session.Operator = operatorName;
  json data = {{"user_rem_ip_num", balance - 1},
               {"bind_port", port},
               {"forward_ip", GetProxyServer(s.auth, region)}};

  // The listener comes first: a port that can't be listened on is never
  // answered as bound and never displaces the line from another port.
  if (Status listening =
          HttpToSocks5(any(std::to_string(port)), session.Port, s.auth.User, s.auth.Password);
      !listening) {
    logLine("set_port_session listen failed rid=" + log.rid() + " err=" + listening.error());
    co_await exchange.reply(JsonTkReturn(-1, listening.error(), data));
    log.end();
    co_return;
  }
  {
    std::lock_guard lock(s.sessionLock);
    logLine(fmt::format(
        "set_port_session session created rid={} port={} country={} city={} state={} region={} "
        "check_type={} bind_type={} ip_type={} type={} flow_limit={} expired_time={} "
        "client_ip_masked={}",
        log.rid(), session.Port, country, city, stateName, region, checkType, session.BindType,
        session.IpType, userType, flowLimit, expiredTime, maskAfterLastDot(clientIp)));
    storeLineSession(session);
  }

  logLine("set_port_session charge start rid=" + log.rid() +
          " forward_ip=" + SessionGateway(s.auth, session));
  const Status charged = co_await refreshUserSn(session);
  if (!charged) {
    logLine("set_port_session charge failed rid=" + log.rid() + " err=" + charged.error());
    const bool refused =
        charged.error().find("username/password authentication failed") != std::string::npos;
    const std::string message = refused ? "authentication failed" : charged.error();
    co_await exchange.reply(JsonTkReturn(-1, message, data));
  } else {
    logLine("set_port_session charge success rid=" + log.rid() + " " + htmlSafeJson(data));
    co_await exchange.reply(JsonTkReturn(0, "OK", data));
  }
  log.end();
}

awaitable<void> SetStaticPortSession(ControlExchange& exchange) {
  const ControlRequest& request = exchange.request;
  RouteLog log("set_static_port_session", request);
  const std::int64_t port = numberOrZero(request.form().value("port"));
  const std::string ip = request.form().value("ip");
  // The engine sends the account's user name and password to the address
  // named here, so only programs on this machine may name it.
  if (!isSameMachinePeer(request.remoteEndpoint().address())) {
    co_await exchange.reply(JsonReturn(-1, "PERMISSION_DENIED"));
    log.end(" reason=not_local");
    co_return;
  }
  boost::system::error_code ec;
  asio::ip::make_address(ip, ec);
  if (ec || !isPortNumber(port)) {
    co_await exchange.reply(JsonReturn(-1, "PARAMETER_ERROR"));
    log.end(" reason=invalid_param");
    co_return;
  }
  EngineState& s = state();
  ControlResponse response;
  {
    std::lock_guard lock(s.sessionLock);
    if (Status listening = HttpToSocks5(any(std::to_string(port)), static_cast<int>(port),
                                        s.auth.User, s.auth.Password);
        !listening) {
      response = JsonReturn(-1, listening.error());
    } else {
      Session session;
      session.Port = static_cast<int>(port);
      session.ClientIp = ip;
      session.IpType = 1;
      s.sessions[session.Port] = session;
      for (auto it = s.sessions.begin(); it != s.sessions.end();) {
        it = (it->first != session.Port && it->second.ClientIp == ip) ? s.sessions.erase(it)
                                                                      : std::next(it);
      }
      response = JsonReturn(0, "OK", json{{"bind_port", port}});
    }
  }
  co_await exchange.reply(std::move(response));
  log.end(fmt::format(" bind_port={} client_ip_masked={}", port, maskIp(ip)));
}

awaitable<void> DelPortSession(ControlExchange& exchange) {
  const std::int64_t port = numberOrZero(exchange.request.form().value("port"));
  if (!isPortNumber(port)) {
    co_await exchange.reply(JsonReturn(-1, "__PARAMETER_ERROR"));
    co_return;
  }
  {
    std::lock_guard lock(state().sessionLock);
    freePortLocked(static_cast<int>(port));
  }
  co_await exchange.reply(JsonReturn(0, "OK", json::object()));
}

awaitable<void> FreePort(ControlExchange& exchange) {
  RouteLog log("free_port", exchange.request);
  const std::string ports = exchange.request.form().value("port");
  if (ports.empty()) {
    co_await exchange.reply(JsonReturn(-1, "__PARAMETER_ERROR"));
    log.end(" reason=empty_param");
    co_return;
  }
  {
    std::lock_guard lock(state().sessionLock);
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = ports.find(',', start);
      const auto number = parseDecimal(std::string_view(ports).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start));
      if (number && isPortNumber(*number)) freePortLocked(static_cast<int>(*number));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    sendNotice(
        htmlSafeJson(nlohmann::ordered_json{{"code", 50}, {"data", ports}, {"msg", "success"}}));
  }
  co_await exchange.reply(JsonReturn(0, "OK", ports));
  log.end(" ports=" + ports);
}

awaitable<void> FreeProxyPort(ControlExchange& exchange) {
  RouteLog log("free_all_port", exchange.request);
  EngineState& s = state();
  {
    std::lock_guard lock(s.sessionLock);
    const std::int64_t keep = s.keepPort.load();
    std::vector<int> ports;
    for (const auto& [port, session] : s.sessions) {
      if (port != keep) ports.push_back(port);
    }
    {
      // Listeners of displaced ports (no session any more) are freed as well.
      std::lock_guard listenerLock(s.listenerLock);
      for (const auto& [key, listener] : s.listeners) {
        if (listener->port() != keep) ports.push_back(listener->port());
      }
    }
    for (int port : ports) freePortLocked(port);
    sendNotice(htmlSafeJson(
        nlohmann::ordered_json{{"code", 100}, {"data", "free all port"}, {"msg", "success"}}));
  }
  co_await exchange.reply(JsonReturn(0, "OK", "free all port success"));
  log.end();
}

awaitable<void> GetProxyPort(ControlExchange& exchange) {
  RouteLog log("get_proxy_port", exchange.request);
  EngineState& s = state();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  {
    std::lock_guard lock(s.sessionLock);
    for (const auto& [port, session] : s.sessions) list.push_back(toJson(session));
  }
  const std::size_t count = list.size();
  // (Built before the co_await: GCC 12 mishandles conditional temporaries in it.)
  ControlResponse response = count == 0 ? JsonReturn(0, "OK", nullptr) : JsonReturn(0, "OK", list);
  co_await exchange.reply(std::move(response));
  log.end(" count=" + std::to_string(count));
}

awaitable<void> ResetProxyPort(ControlExchange& exchange) {
  RouteLog log("reset_proxy_port", exchange.request);
  const std::int64_t startPort = numberOrZero(exchange.request.form().value("start_port"));
  const std::int64_t portNum = numberOrZero(exchange.request.form().value("port_num"));
  co_await exchange.reply(JsonReturn(0, "OK", ""));
  log.end(fmt::format(" start_port={} port_num={}", startPort, portNum));
}

}  // namespace kiv::engine::proxy
