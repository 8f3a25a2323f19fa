/*
 * Starts and stops the engine around the shared state(). InitProxy() checks the arguments, stores
 * the account and gateway, starts the gateway-list refresher, connects the report socket and last
 * serves the control API, whose routes then do the work on ports. A failure at either socket step
 * ends the start with a reason, while the account values already stored remain. Reset() closes
 * servers, sockets and listeners and empties the maps, but leaves the account and the refresher
 * alone.
 */
#include "Proxy/Api.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Proxy/Auth.h"
#include "Proxy/Center.h"
#include "Proxy/IpRes.h"
#include "Proxy/engine_state.h"
#include "Proxy/listener.h"
#include "Proxy/routes_account.h"
#include "Proxy/routes_tools.h"
#include "lib/control_server.h"
#include "lib/utils/awaitables.h"
#include "lib/utils/log.h"
#include "lib/utils/runtime.h"
#include "lib/utils/sockets.h"
#include "settings/runtime_settings.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Fetches the gateway list at once, again 601 s after each success and 2 s
// after each failure, for the life of the process.
awaitable<void> refreshGatewaysForever() {
  asio::steady_timer timer(Runtime::instance().control());
  for (;;) {
    const bool recorded = co_await GetContinentsList();
    // The two waits add up: 600 + 1 s after a recorded list, 1 + 1 s after a failure.
    timer.expires_after(std::chrono::seconds(recorded ? 600 : 1));
    co_await timer.async_wait(kAsTuple);
    timer.expires_after(std::chrono::seconds(1));
    co_await timer.async_wait(kAsTuple);
  }
}

// Does nothing without a socket, so both a first start and a Reset() after a start without reports
// may call it. A close error is dropped, since the pointer is released either way.
void closeReportSocket(Auth& auth) {
  if (auth.UdpConn) {
    boost::system::error_code ignored;
    auth.UdpConn->close(ignored);
    auth.UdpConn.reset();
  }
}

}  // namespace

// Only builds the server; serveControlApi() makes it listen and starts it. Note the near-alike
// paths: /api/batch_set_port_session reaches BatchSetPortSessionForToday, while /api/batch_get_ip,
// /api/get_ip and /ip/numerous_bind all reach BatchSetPortSession.
std::shared_ptr<ControlServer> makeControlServer() {
  const EngineTasks& tasks = state().tasks;
  auto server = std::make_shared<ControlServer>(Runtime::instance().control(), tasks.acceptLoops(),
                                                tasks.controlConnections(), state().limits.control);
  server->addRoute("POST", "/api/get_server_status", GetServerStatus);
  server->addRoute("POST", "/api/set_port_session", SetPortSession);
  server->addRoute("POST", "/api/batch_set_port_session", BatchSetPortSessionForToday);
  server->addRoute("POST", "/api/del_port_session", DelPortSession);
  // This path and /api/free_all_port share the handler that frees every port but the kept one;
  // /api/free_port frees just the ports it is given.
  server->addRoute("POST", "/api/freed_proxy_port", FreeProxyPort);
  server->addRoute("GET", "/api/free_all_port", FreeProxyPort);
  server->addRoute("GET", "/api/free_port", FreePort);
  server->addRoute("POST", "/api/free_port", FreePort);
  server->addRoute("GET", "/api/get_ip_balance", GetIpBalance);
  server->addRoute("GET", "/api/return_ip", ReturnIp);
  server->addRoute("GET", "/api/get_today_list", GetTodayList);
  server->addRoute("POST", "/api/get_proxy_port", GetProxyPort);
  server->addRoute("POST", "/api/reset_port", ResetProxyPort);
  server->addRoute("POST", "/api/check_port_status", CheckPortStatus);
  server->addRoute("POST", "/api/create_useragent", CreateUserAgent);
  server->addRoute("GET", "/api/batch_get_ip", BatchSetPortSession);
  server->addRoute("GET", "/api/get_ip", BatchSetPortSession);
  server->addRoute("GET", "/ip/numerous_bind", BatchSetPortSession);
  server->addRoute("POST", "/api/set_static_port_session", SetStaticPortSession);
  server->addRoute("POST", "/api/check_local", CheckLocal);
  server->addRoute("GET", "/api/check_local", CheckLocal);
  server->addRoute("POST", "/api/refreshUserIpBalance", RefreshUserIpBalance);
  return server;
}

namespace {

// The account, the gateway settings and the counters of a start.
void applyAccount(const StartArguments& a) {
  EngineState& s = state();
  Auth& auth = s.auth;
  {
    // The today list belongs to one account: another account starts empty.
    std::lock_guard lock(s.todayLock);
    // The same user starting again keeps the list.
    if (s.todayOwner != a.username) {
      s.todayList.reset();
      s.todayOwner = a.username;
    }
  }
  auth.User = a.username;
  auth.Password = a.password;
  auth.Uuid = a.uuid;
  auth.InnerIp = a.innerIp;
  auth.UdpPort = a.udpPort;
  auth.EffectiveTime = a.effectiveTime;
  // Both parts are needed; a start that lacks one leaves the override as it was.
  if (!a.overrideHost.empty() && a.overridePort != 0) {
    // The lock must end with this block, because SetProxyServer() below takes gatewayLock itself.
    std::unique_lock lock(auth.gatewayLock);
    auth.overrideOn = true;
    auth.overrideHost = a.overrideHost;
    auth.overridePort = a.overridePort;
  }
  // Comes after the override is stored: SetProxyServer() writes the override address instead of
  // this host only if overrideOn is already set.
  SetProxyServer(auth, settings::gatewayHost(), kDefaultGatewayPort);
  // Zero or a negative number leaves the earlier keepPort in force.
  if (a.keepPort > 0) s.keepPort.store(a.keepPort);
  s.ipBalance.store(a.userBalanceIpT);
}

// One refresher per engine: a later start finds it running.
void startRefresherOnce() {
  EngineState& s = state();
  if (s.refresherRunning) return;
  // Reset() doesn't clear this flag, so a start after a stop doesn't spawn a second loop beside
  // the one still running.
  s.refresherRunning = true;
  s.tasks.background()->spawn(Runtime::instance().control().get_executor(),
                              refreshGatewaysForever());
}

// The report socket, connected to 127.0.0.1 on the report port; an error
// when it can't be opened (the start then ends without a control API).
Status openReportSocket(std::int64_t udpPort) {
  Auth& auth = state().auth;
  // An earlier start's socket goes first, even when the new port is zero or negative; that case
  // then succeeds without a socket.
  closeReportSocket(auth);
  if (udpPort <= 0) return {};
  auto socket = std::make_shared<asio::ip::udp::socket>(Runtime::instance().control());
  boost::system::error_code ec;
  // Checked before the cast to 16 bits, which would turn 65537 into port 1.
  if (udpPort > 65535) {
    ec = asio::error::invalid_argument;
  } else {
    socket->open(asio::ip::udp::v4(), ec);
    markCloseOnExec(*socket);
    const asio::ip::udp::endpoint reports(asio::ip::address_v4::loopback(),
                                          static_cast<std::uint16_t>(udpPort));
    // Connecting a UDP socket sends nothing: it fixes the destination and gives the socket the
    // local port that reportPort() reads.
    if (!ec) socket->connect(reports, ec);
  }
  if (ec) {
    const std::string cause = "dial udp 127.0.0.1:" + std::to_string(udpPort) + ": " + ec.message();
    printLine("connect server failed err: " + cause);
    return Error{cause};
  }
  // Stored only once connected, so a failed start leaves UdpConn empty.
  auth.UdpConn = std::move(socket);
  return {};
}

std::uint16_t reportPort() {
  const auto& socket = state().auth.UdpConn;
  if (!socket) return 0;
  boost::system::error_code ec;
  // On an error the endpoint is a default one, whose port is 0, the same answer as without a
  // socket.
  return socket->local_endpoint(ec).port();
}

Status serveControlApi(const std::string& innerIp, std::int64_t apiPort) {
  if (apiPort < 0 || apiPort > 65535) {
    const std::string cause =
        "listen tcp " + innerIp + ":" + std::to_string(apiPort) + ": invalid port";
    printLine("Started failed: " + cause);
    return Error{cause};
  }
  auto server = makeControlServer();
  if (Status listening = server->listen(innerIp, static_cast<std::uint16_t>(apiPort)); !listening) {
    printLine("Started failed: " + listening.error());
    return listening;
  }
  // Only a listening server is kept, as this list is what Reset() closes. Servers of earlier
  // starts stay in it too.
  state().controlServers.push_back(server);
  server->start();
  return {};
}

}  // namespace

StartOutcome InitProxy(const StartArguments& a) {
  // Ports are only tested for zero here; an apiPort that is negative or above 65535 is refused by
  // serveControlApi(), after the account has been applied.
  if (a.username.empty() || a.password.empty() || a.startPort == 0 || a.portNum == 0 ||
      a.apiPort == 0) {
    printLine("Run parameter error");
    return {.reason = "Run parameter error"};
  }
  applyAccount(a);
  startRefresherOnce();
  if (Status opened = openReportSocket(a.udpPort); !opened) return {.reason = opened.error()};
  if (Status serving = serveControlApi(a.innerIp, a.apiPort); !serving) {
    // No control API: the report socket has no one to report for.
    closeReportSocket(state().auth);
    return {.reason = serving.error()};
  }
  return {.serving = true, .reason = {}, .reportPort = reportPort()};
}

void Reset() {
  EngineState& s = state();
  for (const auto& server : s.controlServers) server->close();
  s.controlServers.clear();
  closeReportSocket(s.auth);
  // The session lock is taken before the listener lock, as in FreeProxyPort(); the opposite order
  // in one of them could deadlock.
  std::lock_guard sessionLock(s.sessionLock);
  std::lock_guard listenerLock(s.listenerLock);
  for (const auto& [key, listener] : s.listeners) {
    // A failed close is printed and the loop goes on, so the other listeners are still closed and
    // both maps emptied.
    if (const auto ec = listener->close())
      printLine("ListenConnPortMap close err: " + ec.message());
  }
  s.listeners.clear();
  s.sessions.clear();
}

}  // namespace kiv::engine::proxy
