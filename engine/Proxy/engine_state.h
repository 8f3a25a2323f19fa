#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <atomic>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Proxy/Api.h"
#include "Proxy/engine_limits.h"
#include "Proxy/engine_tasks.h"
#include "Proxy/pending_handshakes.h"
#include "Proxy/records.h"
#include "Proxy/session.h"
#include "Proxy/session_table.h"

namespace kiv::engine {
class ControlServer;
}

namespace kiv::engine::proxy {

class PortListener;

// What identifies a listener: its port and the address it listens on. (Keys
// made by arithmetic on the port collide: port x 200 of one port is port x
// 100 of its double.) Ordered by port first, so a port's listeners are
// neighbours in the listener map.
struct ListenerAddress {
  int port = 0;
  std::string address;
  auto operator<=>(const ListenerAddress&) const = default;
};

// The gateway addresses (host:port), replaced as a whole under their lock.
struct GatewaySlots {
  std::string ProxyServer;
  std::string EUProxyServer, NAProxyServer, ASProxyServer;
  std::string EUProxyServerFlow, NAProxyServerFlow, ASProxyServerFlow;
};

// The account record. The texts are written by a start before the control
// API serves; the gateway slots by the refresher at any time.
struct Auth {
  std::string User;
  std::string Password;
  std::string Uuid;
  std::string InnerIp;
  std::int64_t UdpPort = 0;
  std::int64_t EffectiveTime = 0;
  // The connected report socket; used and closed on the control loop only.
  std::shared_ptr<boost::asio::ip::udp::socket> UdpConn;

  mutable std::shared_mutex gatewayLock;
  GatewaySlots slots;
  bool overrideOn = false;
  std::string overrideHost;
  std::int64_t overridePort = 0;
};

// Everything the engine keeps for its life (the process's, for the engine
// the host uses). Maps are changed only under their locks, the session lock
// before the listener lock.
struct EngineState {
  // The state of the engine that exists now (see Engine).
  static EngineState& instance();

  std::mutex sessionLock;
  SessionTable sessions;

  std::mutex listenerLock;
  std::map<ListenerAddress, std::shared_ptr<PortListener>> listeners;

  std::mutex errorLock;
  std::map<std::string, std::string> errorRecord;

  Auth auth;
  EngineLimits limits;  // control loop only
  // Proxy connections still in their handshake, capped by the limits.
  PendingHandshakes handshakes{limits.proxyHandshakes};
  std::atomic<std::int64_t> keepPort{0};
  std::atomic<std::int64_t> ipBalance{0};

  // How the last start ended; a reset ends its serving (control loop only).
  StartOutcome lastStart;
  // Control servers started and not yet closed (control loop only).
  std::vector<std::shared_ptr<ControlServer>> controlServers;
  bool refresherRunning = false;  // control loop only

  // Every task the engine runs, so that it can count and end them.
  EngineTasks tasks;

  // The engine today list: null until the first extraction of the process.
  std::mutex todayLock;
  std::optional<std::vector<IpInfo>> todayList;
  std::string todayOwner;  // the account the list belongs to

  // Relayed bytes: all, received from upstreams, sent to upstreams.
  std::atomic<std::uint64_t> trafficTotal{0};
  std::atomic<std::uint64_t> trafficFromUpstream{0};
  std::atomic<std::uint64_t> trafficToUpstream{0};
};

inline EngineState& state() { return EngineState::instance(); }

}  // namespace kiv::engine::proxy
