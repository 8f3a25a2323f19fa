#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kiv::test {

// A small HTTP origin on loopback: answers every request with status 200 and
// the body "origin <method> <target>" (or a fixed body), and remembers the
// request heads it received.
class TestOrigin {
 public:
  explicit TestOrigin(std::string address = "127.0.0.1", std::string fixedBody = {});
  ~TestOrigin();
  std::uint16_t port() const { return port_; }
  const std::string& address() const { return address_; }
  std::vector<std::string> heads();

 private:
  void serve(boost::asio::ip::tcp::socket& socket);
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::string address_;
  std::string fixedBody_;
  std::uint16_t port_ = 0;
  std::mutex lock_;
  std::vector<std::string> heads_;
  std::thread thread_;
  std::vector<std::thread> connections_;
  std::set<int>
      openSockets_;  // shut down at the end, so that every connection thread can be joined
  std::atomic<bool> stopping_{false};
};

// A raw TCP server on loopback whose handler runs on a thread of its own per
// connection (blocking sockets), for scripted peers.
class ScriptedServer {
 public:
  using Script = std::function<void(boost::asio::ip::tcp::socket&)>;
  explicit ScriptedServer(Script script, std::string address = "127.0.0.1", std::uint16_t port = 0);
  ~ScriptedServer();
  std::uint16_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  Script script_;
  std::uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::thread> handlers_;
};

// Receives UDP datagrams on 127.0.0.1.
class UdpSink {
 public:
  UdpSink();
  ~UdpSink();
  std::uint16_t port() const { return port_; }
  struct Datagram {
    std::string text;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<Datagram> datagrams();
  bool waitForCount(std::size_t count, std::chrono::milliseconds timeout);

 private:
  boost::asio::io_context io_;
  boost::asio::ip::udp::socket socket_;
  std::uint16_t port_ = 0;
  std::mutex lock_;
  std::vector<Datagram> received_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// A raw client of a port of 127.0.0.1 (a proxy port, the control API):
// writes, then reads what the engine answers. A read gives up after 30 s, so
// that a test waiting for bytes that never come fails instead of hanging.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port);
  // Write failures are left for the reads to show.
  void send(const std::string& data);
  std::string read(std::size_t n);
  std::string readToEnd();
  // What arrives until the peer ends the connection, and whether it did
  // (rather than the read giving up).
  std::pair<std::string, bool> readUntilClosed();
  boost::asio::ip::tcp::socket& socket() { return socket_; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
};

// Reads from a blocking socket until the peer closes or `limit` bytes arrive.
std::string readAll(boost::asio::ip::tcp::socket& socket, std::size_t limit = 1 << 24);
// Reads exactly n bytes (less when the peer closes first).
std::string readExactly(boost::asio::ip::tcp::socket& socket, std::size_t n);
// Wire bytes written as numbers, as protocol tables give them.
std::string bytes(std::initializer_list<int> values);

}  // namespace kiv::test
