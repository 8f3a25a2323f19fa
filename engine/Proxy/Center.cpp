/*
 * Answers the control requests that bind, free and list ports. A binding form becomes a LineInfo,
 * is checked and deciphered, and becomes a Session; bindPort() then puts it on its port, and
 * chargeAndAnswer() charges it and replies. Freeing removes a port's session and listeners
 * together under the session lock, which portStillServes() also takes to see whether a line
 * survived its charge. Locks are confined to blocks that end before the next co_await, so a slow
 * peer can't hold up other requests through them.
 */
#include "Proxy/Center.h"

#include <nlohmann/json.hpp>

#include "Proxy/Auth.h"
#include "Proxy/binding_params.h"
#include "Proxy/engine_state.h"
#include "Proxy/listener.h"
#include "Proxy/mask_ip.h"
#include "Proxy/port_binding.h"
#include "Proxy/route_log.h"
#include "Proxy/udp_reports.h"
#include "control/binding_messages.h"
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

// Removes a port's session and closes its listeners (session lock held).
void freePortLocked(int port) {
  // Callers also pass ports that have no session, such as those of displaced listeners, so a
  // missing entry is an ordinary case here.
  state().sessions.erase(port);
  closePortListeners(port);
}

// The fields of a single-port binding, as a today-list item carries them.
LineInfo readBindingForm(const FormFields& form) {
  // Refuses nothing: sn and server are still enciphered at this point, and checkBindingForm() does
  // all the judging.
  LineInfo item;
  item.UserSession = form.value("user_session");
  item.Area = form.value("area");
  item.Sn = form.value("sn");
  item.Server = form.value("server");
  item.ClientIp = form.value("client_ip");
  item.Port = numberOrZero(form.value("port"));
  item.SessionId = form.value("session_id");
  item.UserType = numberOrZero(form.value("user_type"));
  item.FlowLimit = numberOrZero(form.value("flow_limit"));
  item.ExpiredTime = numberOrZero(form.value("expired_time"));
  item.Region = form.value("region");
  item.CheckType = numberOrZero(form.value("check_type"));
  item.PoolTag = form.value("pool_tag", "0");
  item.Operator = form.value("operator");
  return item;
}

// A binding form that passed validation, or the first reason it failed.
struct CheckedBinding {
  std::string refusal;  // the answer's message; empty when valid
  std::string details;  // what the refusal's log line adds
  // The deciphered texts, unlike the item's fields of the same name. These and area are complete
  // only when refusal is empty, as the checks stop at the first failure.
  std::string sn, server;
  std::vector<std::string> area;
};

CheckedBinding checkBindingForm(const LineInfo& item) {
  // The checks run in a fixed order, presence, area parts, sn, server, third area part, and the
  // first failure decides the message, so a form with several faults reports only the earliest.
  CheckedBinding checked;
  const bool hasHyphen = item.Area.find('-') != std::string::npos;
  if (item.Sn.empty() || item.Server.empty() || item.UserSession.empty() ||
      !isPortNumber(item.Port) || !hasHyphen || item.SessionId.empty()) {
    checked.refusal = "PARAMETER_ERROR";
    checked.details = fmt::format(
        " snTk_empty={} serverTk_empty={} port={} userSession_empty={} area={} "
        "has_hyphen={} sessionId_empty={}",
        boolText(item.Sn.empty()), boolText(item.Server.empty()), item.Port,
        boolText(item.UserSession.empty()), quoteText(item.Area), boolText(hasHyphen),
        boolText(item.SessionId.empty()));
    return checked;
  }
  checked.area = splitArea(item.Area);
  // An area with a hyphen may still have only two parts. Stopping here also guarantees that
  // area[2], read below, exists.
  if (checked.area.size() < 3) {
    checked.refusal = "ILLEGAL_PARAMETER2";
    checked.details =
        fmt::format(" areaArr_len={} area={}", checked.area.size(), quoteText(item.Area));
    return checked;
  }
  checked.sn = tavrosk::TkDecode(item.Sn, settings::cipherKey());
  // An empty result is taken as failed deciphering, here and for server.
  if (checked.sn.empty()) {
    checked.refusal = "ILLEGAL_PARAMETER3";
    // Only the length of the text goes to the log, not the text.
    checked.details = fmt::format(" snTk_len={}", item.Sn.size());
    return checked;
  }
  checked.server = tavrosk::TkDecode(item.Server, settings::cipherKey());
  if (checked.server.empty()) {
    checked.refusal = "ILLEGAL_PARAMETER4";
    checked.details = fmt::format(" serverTk_len={}", item.Server.size());
    return checked;
  }
  // Three parts may be there with the third one blank, which the count above lets through.
  if (checked.area[2].empty()) {
    checked.refusal = "ILLEGAL_PARAMETER5";
    checked.details = fmt::format(" area={}", quoteText(item.Area));
  }
  return checked;
}

void logDecodedBinding(const RouteLog& log, const Session& session) {
  // Sn and Server are parts of the upstream user name, so only their lengths are logged.
  // ordered_json keeps the fields in the order written here.
  const nlohmann::ordered_json decoded = {{"check_type", session.CheckType},
                                          {"city", session.City},
                                          {"country", session.Country},
                                          {"region", session.ServerRegion},
                                          {"server_len", session.Server.size()},
                                          {"sn_len", session.Sn.size()},
                                          {"state", session.State}};
  logLine("set_port_session decoded rid=" + log.rid() + " " + htmlSafeJson(decoded));
}

void logSessionCreated(const RouteLog& log, const Session& session) {
  logLine(fmt::format(
      "set_port_session session created rid={} port={} country={} city={} state={} region={} "
      "check_type={} bind_type={} ip_type={} type={} flow_limit={} expired_time={} "
      "client_ip_masked={}",
      log.rid(), session.Port, session.Country, session.City, session.State, session.ServerRegion,
      session.CheckType, session.BindType, session.IpType, session.Type, session.FlowLimit,
      session.ExpiredTime, maskAfterLastDot(session.ClientIp)));
}

// Whether the port still holds the session's line: a free or another
// binding may have taken it while the charge was under way.
bool portStillServes(const Session& session) {
  std::lock_guard lock(state().sessionLock);
  const Session* held = state().sessions.find(session.Port);
  // Finding a session isn't enough: if port 20001 is freed and bound to another line during the
  // charge, find() succeeds but the Sn differs, and the result is false. The same line bound again
  // counts as still served. The pointer is used only while the lock is held.
  return held != nullptr && held->Sn == session.Sn;
}

// Charges the new binding within the request and answers from its outcome;
// the session and its listener stay whatever the outcome. Success is
// answered only while the port still serves the line: a caller records the
// answer as a working port.
awaitable<void> chargeAndAnswer(ControlExchange& exchange, const RouteLog& log,
                                const Session& session, const json& data) {
  logLine("set_port_session charge start rid=" + log.rid() +
          " forward_ip=" + SessionGateway(state().auth, session));
  // The wait for the gateway happens without the session lock, so other requests can free or
  // rebind the port meanwhile; hence the check that follows.
  const Status charged = co_await refreshUserSn(session);
  // Asked only after a successful charge; a failed one is answered with its own error, whether or
  // not the port is still there.
  if (charged && !portStillServes(session)) {
    logLine("set_port_session port freed during the charge rid=" + log.rid() +
            " port=" + std::to_string(session.Port));
    // The answer is -1 although the charge went through; the shared message lets the caller tell
    // this case from a binding that wasn't charged.
    co_await exchange.reply(JsonTkReturn(-1, control::kPortFreedWhileBinding, data));
    co_return;
  }
  if (!charged) {
    logLine("set_port_session charge failed rid=" + log.rid() + " err=" + charged.error());
    // A refused login is recognised by this wording in the dial error and shortened for the
    // caller; other errors pass on unchanged. If the SOCKS client's wording changes, this test
    // must change with it.
    const bool refused =
        charged.error().find("username/password authentication failed") != std::string::npos;
    const std::string message = refused ? "authentication failed" : charged.error();
    co_await exchange.reply(JsonTkReturn(-1, message, data));
  } else {
    logLine("set_port_session charge success rid=" + log.rid() + " " + htmlSafeJson(data));
    co_await exchange.reply(JsonTkReturn(0, "OK", data));
  }
}

}  // namespace

awaitable<void> SetPortSession(ControlExchange& exchange) {
  const ControlRequest& request = exchange.request;
  RouteLog log("set_port_session", request, RouteLog::StartLine::kWithUserAgent);
  const LineInfo item = readBindingForm(request.form());
  printLine("poolTag----> " + item.PoolTag);
  logLine("set_port_session params rid=" + log.rid() + " " + bindingParamsJson(item));

  const CheckedBinding checked = checkBindingForm(item);
  if (!checked.refusal.empty()) {
    logLine("set_port_session validation failed rid=" + log.rid() + " reason=" + checked.refusal +
            checked.details);
    // Sent before bindPort(), so a refused form neither disturbs a session on that port nor costs
    // a charge. Refusals use JsonReturn(), while the answers further down use JsonTkReturn().
    co_await exchange.reply(JsonReturn(-1, checked.refusal));
    log.end();
    co_return;
  }
  const Session session = lineSession(item, checked.sn, checked.server, checked.area);
  logDecodedBinding(log, session);

  EngineState& s = state();
  // Built before the charge and sent with failures as well: with a balance of 10 the answer says
  // 9, whatever the outcome. The stored ipBalance isn't changed here.
  const json data = {{"user_rem_ip_num", s.ipBalance.load() - 1},
                     {"bind_port", item.Port},
                     {"forward_ip", GetProxyServer(s.auth, item.Region)}};
  // Binding comes before charging, so a port that can't be opened costs nothing.
  if (Status bound = bindPort(session); !bound) {
    logLine("set_port_session listen failed rid=" + log.rid() + " err=" + bound.error());
    co_await exchange.reply(JsonTkReturn(-1, bound.error(), data));
    log.end();
    co_return;
  }
  logSessionCreated(log, session);
  co_await chargeAndAnswer(exchange, log, session, data);
  log.end();
}

// Puts a session for a given address straight on the port. Nothing is deciphered and
// refreshUserSn() isn't called, so the answer tells only whether the port was bound.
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
  // make_address() takes only a literal IPv4 or IPv6 address, so a host name is refused here. The
  // port has to pass before the cast to int below.
  if (ec || !isPortNumber(port)) {
    co_await exchange.reply(JsonReturn(-1, "PARAMETER_ERROR"));
    log.end(" reason=invalid_param");
    co_return;
  }
  // (Built before the co_await: GCC 12 mishandles conditional temporaries in it.)
  const Status bound = bindPort(staticSession(static_cast<int>(port), ip));
  ControlResponse response =
      bound ? JsonReturn(0, "OK", json{{"bind_port", port}}) : JsonReturn(-1, bound.error());
  co_await exchange.reply(std::move(response));
  // Written for a failed bindPort() too; the reply carries the outcome, this line only the port
  // and the masked address.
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
    // A valid port without a session is answered with OK as well.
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
    // For "20001,x,20003" the commas are at 5 and 7, so the parts start at 0, 6 and 8: the first
    // and last are freed and "x" is skipped without an error. After the last part no comma is
    // found, and the loop ends.
    for (;;) {
      const std::size_t comma = ports.find(',', start);
      const auto number = parseDecimal(std::string_view(ports).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start));
      if (number && isPortNumber(*number)) freePortLocked(static_cast<int>(*number));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // Sent while the session lock is still held, so no other freeing can come between this change
    // and its notice. Both the notice and the reply repeat the list as received, skipped parts
    // included.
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
    // Ports are collected first because freeing them inside the loops would change the maps being
    // walked. A port with both a session and a listener is listed twice, and its second freeing
    // finds the session already gone.
    std::vector<int> ports;
    for (const auto& [port, session] : s.sessions) {
      // With keepPort 20001 and sessions on 20001 and 20002, only 20002 is collected; the listener
      // loop below spares the kept port in the same way.
      if (port != keep) ports.push_back(port);
    }
    {
      // Listeners of displaced ports (no session any more) are freed as well.
      std::lock_guard listenerLock(s.listenerLock);
      for (const auto& [key, listener] : s.listeners) {
        if (listener->port() != keep) ports.push_back(listener->port());
      }
    }
    // Runs after the inner block has released listenerLock but with the session lock still held,
    // as freePortLocked() requires.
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
    // Sessions are turned into JSON under the lock, so the reply below no longer depends on the
    // map.
    for (const auto& [port, session] : s.sessions) list.push_back(toJson(session));
  }
  // Decides the form of the answer: without sessions the data is null, not an empty array.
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
