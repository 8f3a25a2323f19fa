#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

// Opening a connection to a target through a proxy, as benchmark clients do.
namespace bench {

using tcp = boost::asio::ip::tcp;

enum class ProxyKind { kNone, kSocks5, kHttpConnect };

struct ProxySpec {
  ProxyKind kind = ProxyKind::kNone;
  tcp::endpoint address;   // the proxy (unused for kNone)
  std::string user;        // SOCKS5 user name / password, empty for none
  std::string password;
};

// Parses "none", "socks5://[user:pass@]host:port" or "http://host:port".
ProxySpec parseProxy(const std::string& text);

// Connects to `target` (ip:port) through the proxy; throws on failure.
boost::asio::awaitable<tcp::socket> dialThrough(const ProxySpec& proxy, const tcp::endpoint& target);

}  // namespace bench
