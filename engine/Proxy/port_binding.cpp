/*
 * Makes a session from one of three sources (a named line, a line the engine extracted, a static
 * IP) and binds it to its port. A binding opens the listener first, then changes the session table
 * under the session lock, where the table also names the ports whose listeners must close.
 * Charging is a separate step: it runs as a background coroutine, and its outcome reaches only the
 * log.
 */
#include "Proxy/port_binding.h"

#include "Proxy/Auth.h"
#include "Proxy/engine_state.h"
#include "Proxy/listener.h"
#include "lib/tavrosk/tavrosk.h"
#include "lib/utils/log.h"
#include "lib/utils/runtime.h"
#include "settings/runtime_settings.h"

namespace kiv::engine::proxy {
namespace {

// The session lock is held. A line serves one port: the port it held before
// is freed, listener and all, so that nothing keeps answering there for a
// line that has moved (and a caller's table can free its old row).
void storeSession(const Session& session) {
  // The table never lists the session's own port here, because it drops that port's old session
  // before it looks for others. The listener just opened for the new binding therefore stays open.
  for (const int port : state().sessions.bind(session)) {
    closePortListeners(port);
    logLine("bind port=" + std::to_string(session.Port) +
            " moved the line from port=" + std::to_string(port));
  }
}

std::string effectiveTimeText() { return std::to_string(state().auth.EffectiveTime); }

// Both parameters are taken by value because the coroutine goes on running after startCharge has
// returned.
boost::asio::awaitable<void> charge(Session session, std::string failureLogPrefix) {
  const Status charged = co_await refreshUserSn(session);
  if (!charged && !failureLogPrefix.empty()) {
    logLine(failureLogPrefix + " port=" + std::to_string(session.Port) + " err=" + charged.error());
  }
}

}  // namespace

// The result has at least one part: "US-Dallas-TX" gives three, "US-" gives "US" and an empty
// part, and empty text gives one empty part. Callers check the size before they index into it.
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

// Reads area[0] to area[2] without a size check and ignores further parts. The order is country,
// city, state, so the city is the middle part.
Session lineSession(const LineInfo& item, std::string sn, std::string server,
                    const std::vector<std::string>& area) {
  Session session;
  session.Port = static_cast<int>(item.Port);
  session.Sn = std::move(sn);
  session.Server = std::move(server);
  session.ClientIp = item.ClientIp;
  session.Country = area[0];
  session.City = withoutHyphens(area[1]);
  session.State = area[2];
  session.SessionId = item.SessionId;
  session.IpTime = effectiveTimeText();
  session.Type = item.UserType;
  session.FlowLimit = item.FlowLimit;
  session.ExpiredTime = item.ExpiredTime;
  session.ServerRegion = item.Region;
  session.CheckType = item.CheckType;
  session.PoolTag = item.PoolTag;
  session.Operator = item.Operator;
  return session;
}

Session extractedSession(const IpInfo& line, int port, std::int64_t checkType,
                         const std::string& region) {
  const std::string& key = settings::cipherKey();
  Session session;
  session.Port = port;
  // An undecipherable serial or server gives an empty value; the line is bound all the same.
  session.Sn = tavrosk::TkDecode(line.Sn, key);
  session.Server = tavrosk::TkDecode(line.Server, key);
  session.ClientIp = line.Ip;
  session.Country = line.Country;
  session.State = line.State;
  session.City = withoutHyphens(line.City);
  // Derived from the deciphered serial, so Sn must be set before this line. The same serial under
  // the same Uuid gives the same id each time.
  session.SessionId = tavrosk::Md5(session.Sn + state().auth.Uuid);
  session.IpTime = effectiveTimeText();
  session.ServerRegion = region == "Auto" ? line.ServerRegion : region;
  session.CheckType = checkType;
  session.Operator = line.Operator;
  session.PoolTag = line.PoolTag;
  session.BindType = 1;
  return session;
}

// Sn stays empty; IpType 1 makes the session table look for sessions to displace by address
// instead of by serial.
Session staticSession(int port, std::string ip) {
  Session session;
  session.Port = port;
  session.ClientIp = std::move(ip);
  session.IpType = 1;
  return session;
}

Status bindPort(const Session& session) {
  EngineState& s = state();
  if (Status listening = HttpToSocks5(session.Port, s.auth.User, s.auth.Password); !listening) {
    return listening;
  }
  // Taken only once the port is listening, so a failed listen leaves the table as it was.
  std::lock_guard lock(s.sessionLock);
  storeSession(session);
  return {};
}

void startCharge(Session session, std::string failureLogPrefix) {
  state().tasks.background()->spawn(Runtime::instance().control().get_executor(),
                                    charge(std::move(session), std::move(failureLogPrefix)));
}

}  // namespace kiv::engine::proxy
