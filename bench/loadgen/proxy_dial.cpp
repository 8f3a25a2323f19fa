/*
 * Turns a proxy description into a ProxySpec, then opens a TCP connection that ends at the target,
 * directly or through that proxy. A dial connects to the proxy first, runs the SOCKS5 or HTTP
 * CONNECT exchange on the same socket, and hands the socket back once the proxy has agreed, so the
 * caller's next bytes go to the target. Failures travel as exceptions, and the socket, local to
 * the coroutine, closes as they unwind.
 */
#include "proxy_dial.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <stdexcept>

namespace bench {
namespace asio = boost::asio;
using asio::awaitable;
using asio::use_awaitable;

namespace {

tcp::endpoint parseEndpoint(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("no port in " + text);
  return {asio::ip::make_address(text.substr(0, colon)), static_cast<unsigned short>(std::stoi(text.substr(colon + 1)))};
}

}  // namespace

ProxySpec parseProxy(const std::string& text) {
  ProxySpec spec;
  if (text == "none") return spec;
  std::string rest;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; 9 and 7 below are the prefix lengths.
  if (text.rfind("socks5://", 0) == 0) {
    spec.kind = ProxyKind::kSocks5;
    rest = text.substr(9);
  } else if (text.rfind("http://", 0) == 0) {
    spec.kind = ProxyKind::kHttpConnect;
    rest = text.substr(7);
  } else {
    throw std::invalid_argument("unknown proxy " + text);
  }
  const auto at = rest.rfind('@');
  if (at != std::string::npos) {
    const std::string credentials = rest.substr(0, at);
    const auto colon = credentials.find(':');
    spec.user = credentials.substr(0, colon);
    // Without the npos check, colon + 1 would wrap to 0 and copy the user name into the password.
    spec.password = colon == std::string::npos ? "" : credentials.substr(colon + 1);
    rest = rest.substr(at + 1);
  }
  spec.address = parseEndpoint(rest);
  return spec;
}

awaitable<tcp::socket> dialThrough(const ProxySpec& proxy, const tcp::endpoint& target) {
  tcp::socket socket(co_await asio::this_coro::executor);
  if (proxy.kind == ProxyKind::kNone) {
    co_await socket.async_connect(target, use_awaitable);
    socket.set_option(tcp::no_delay(true));
    co_return socket;
  }
  co_await socket.async_connect(proxy.address, use_awaitable);
  socket.set_option(tcp::no_delay(true));
  if (proxy.kind == ProxyKind::kSocks5) {
    const bool auth = !proxy.user.empty();
    // The explicit length 3 keeps the trailing zero byte, which a plain C string conversion would
    // drop.
    std::string greeting = auth ? std::string("\x05\x01\x02", 3) : std::string("\x05\x01\x00", 3);
    co_await asio::async_write(socket, asio::buffer(greeting), use_awaitable);
    unsigned char choice[2];
    co_await asio::async_read(socket, asio::buffer(choice), use_awaitable);
    if (choice[0] != 5) throw std::runtime_error("not a SOCKS5 server");
    if (choice[1] == 2) {
      std::string login;
      login += '\x01';
      login += static_cast<char>(proxy.user.size());
      login += proxy.user;
      login += static_cast<char>(proxy.password.size());
      login += proxy.password;
      co_await asio::async_write(socket, asio::buffer(login), use_awaitable);
      unsigned char status[2];
      co_await asio::async_read(socket, asio::buffer(status), use_awaitable);
      if (status[1] != 0) throw std::runtime_error("SOCKS5 login refused");
    } else if (choice[1] != 0) {
      throw std::runtime_error("no SOCKS5 method");
    }
    std::string request("\x05\x01\x00\x01", 4);
    // to_v4 throws for an IPv6 target, so the SOCKS5 path takes IPv4 targets; the port follows
    // high byte first, 8080 as 0x1F 0x90.
    const auto bytes = target.address().to_v4().to_bytes();
    request.append(reinterpret_cast<const char*>(bytes.data()), 4);
    request += static_cast<char>(target.port() >> 8);
    request += static_cast<char>(target.port() & 0xff);
    co_await asio::async_write(socket, asio::buffer(request), use_awaitable);
    // Ten bytes are four of header, a four-byte IPv4 address and a two-byte port. Reading exactly
    // that many leaves whatever the target sends next in the socket for the caller.
    unsigned char reply[10];
    co_await asio::async_read(socket, asio::buffer(reply), use_awaitable);
    if (reply[1] != 0) throw std::runtime_error("SOCKS5 request refused");
    co_return socket;
  }
  const std::string hostPort = target.address().to_string() + ":" + std::to_string(target.port());
  const std::string head = "CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n\r\n";
  co_await asio::async_write(socket, asio::buffer(head), use_awaitable);
  asio::streambuf answer;
  co_await asio::async_read_until(socket, answer, "\r\n\r\n", use_awaitable);
  std::string text(asio::buffers_begin(answer.data()), asio::buffers_end(answer.data()));
  if (text.find(" 200") == std::string::npos) throw std::runtime_error("CONNECT refused: " + text.substr(0, 40));
  // Bytes after the head (none expected before we speak) would be lost here.
  co_return socket;
}

}  // namespace bench
