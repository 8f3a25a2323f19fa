#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>

#include "Proxy/engine_state.h"
#include "lib/utils/result.h"

// Gateway selection, the upstream credentials of a session, the charge of a
// binding and the gateway-list fetch.
namespace kiv::engine::proxy {

inline constexpr int kDefaultGatewayPort = 7777;
inline constexpr std::int64_t kTrafficOverridePort = 6666;

// The default gateway: host:port, or the override address when it is on.
void SetProxyServer(Auth& auth, const std::string& host, std::int64_t port);
// Records one gateway of the list for its continent ("DE", "US", "SG").
void SetProxyServerRegion(Auth& auth, const std::string& ip, std::int64_t port,
                          const std::string& continents);
// The per-IP / traffic gateway of a region, falling back to the default one.
std::string GetProxyServer(const Auth& auth, const std::string& region);
std::string GetProxyServerFlow(const Auth& auth, const std::string& region);
std::string DefaultProxyServer(const Auth& auth);

// The gateway that carries a session: by billing type; empty for other types.
std::string SessionGateway(const Auth& auth, const Session& session);
std::string SessionGateway(const Auth& auth, std::int64_t checkType, const std::string& region);

// The account user and fourteen session fields joined by "-", then "-AUTH".
std::string UpstreamUserName(const std::string& user, const Session& session);

// Charges one binding: one authenticated CONNECT through the session's gateway
// to the IP-information host, closed at once.
boost::asio::awaitable<Status> refreshUserSn(Session session);

// Fetches the gateway list and records it; true when a list was recorded.
boost::asio::awaitable<bool> GetContinentsList();

// Records a parsed, deciphered gateway list (exposed for tests); false when
// the text is not a list with code 0.
bool recordGatewayList(Auth& auth, const std::string& deciphered);

}  // namespace kiv::engine::proxy
