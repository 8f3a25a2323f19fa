/*
 * Plays the peers that the engine talks to in tests, with blocking sockets and plain threads. The
 * two TCP servers accept on one thread and give each connection another, while the UDP sink
 * receives on a single thread; what they record is guarded by a mutex. A blocked accept or receive
 * can't see a flag, so each destructor sets stopping_, wakes its thread with traffic of its own
 * and joins it before the members go away. The client side and the read helpers run on the
 * caller's thread.
 */
#include "support/test_servers.h"

#include <sys/socket.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "support/process.h"

namespace kiv::test {
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The limit is tested before each read, not within it, so the result can exceed it by up to 16383
// bytes: with a limit of 10 and 100 bytes waiting, all 100 may come back. An error ends the loop
// and keeps what arrived.
std::string readAll(tcp::socket& socket, std::size_t limit) {
  std::string out;
  char buffer[16384];
  boost::system::error_code ec;
  while (out.size() < limit) {
    const std::size_t n = socket.read_some(asio::buffer(buffer), ec);
    if (ec) break;
    out.append(buffer, n);
  }
  return out;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  // The cast keeps the low byte, so 0xBB goes out as that byte even where char is signed; zeros
  // are kept too.
  for (int v : values) out += static_cast<char>(v);
  return out;
}

std::string readExactly(tcp::socket& socket, std::size_t n) {
  std::string out(n, '\0');
  boost::system::error_code ec;
  const std::size_t got = asio::read(socket, asio::buffer(out), ec);
  // Cuts off the zeros that were never filled: if 4 of 10 bytes arrive, the text has length 4,
  // which is how callers notice an early end.
  out.resize(got);
  return out;
}

RawClient::RawClient(std::uint16_t port) : socket_(io_) {
  // Throws when nothing listens on the port, as no error code is passed.
  socket_.connect({asio::ip::make_address("127.0.0.1"), port});
  const timeval limit{30, 0};
  ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void RawClient::send(const std::string& data) {
  boost::system::error_code ignored;
  asio::write(socket_, asio::buffer(data), ignored);
}

std::string RawClient::read(std::size_t n) { return readExactly(socket_, n); }

std::string RawClient::readToEnd() { return readAll(socket_); }

std::pair<std::string, bool> RawClient::readUntilClosed() {
  std::string received;
  char buffer[4096];
  boost::system::error_code ec;
  while (!ec) received.append(buffer, socket_.read_some(asio::buffer(buffer), ec));
  // A reset counts as the peer's end just like an orderly close; another error gives false. The
  // failing read returned 0, so it appended nothing.
  return {received, ec == asio::error::eof || ec == asio::error::connection_reset};
}

// Port 0 lets the system choose. The acceptor is declared before address_, so the address is
// parsed before it is moved from.
TestOrigin::TestOrigin(std::string address, std::string fixedBody)
    : acceptor_(io_, tcp::endpoint(asio::ip::make_address(address), 0)),
      address_(std::move(address)),
      fixedBody_(std::move(fixedBody)) {
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this] {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      // The destructor's wake-up connection also arrives here and must not be served.
      if (ec || stopping_) return;
      std::lock_guard guard(lock_);
      // Registered before its thread exists, under the lock, so the thread's erase can't come
      // before this insert.
      openSockets_.insert(socket.native_handle());
      connections_.emplace_back([this, s = std::move(socket)]() mutable {
        serve(s);
        std::lock_guard done(lock_);
        openSockets_.erase(s.native_handle());  // before the socket closes with the thread
      });
    }
  });
}

void TestOrigin::serve(tcp::socket& socket) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    boost::system::error_code ec;
    std::size_t headEnd;
    // Bytes beyond one head stay in pending, so a second request that came in the same read is
    // answered without reading again.
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      const std::size_t n = socket.read_some(asio::buffer(buffer), ec);
      if (ec) return;
      pending.append(buffer, n);
    }
    std::string head = pending.substr(0, headEnd + 4);
    pending.erase(0, headEnd + 4);
    // Requests in these tests carry no body.
    {
      std::lock_guard guard(lock_);
      heads_.push_back(head);
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::size_t firstBlank = line.find(' ');
    const std::size_t secondBlank = line.find(' ', firstBlank + 1);
    // For "GET /x HTTP/1.1" the blanks are at 3 and 6, the target has 6 - 3 - 1 = 2 characters,
    // and the body is "origin GET /x".
    const std::string body = fixedBody_.empty()
                                 ? "origin " + line.substr(0, firstBlank) + " " +
                                       line.substr(firstBlank + 1, secondBlank - firstBlank - 1)
                                 : fixedBody_;
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body;
    asio::write(socket, asio::buffer(response), ec);
    if (ec) return;
    // Only this copy is lowered; heads() returns the text as received.
    std::string lowerHead = head;
    for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowerHead.find("connection: close") != std::string::npos) {
      socket.shutdown(tcp::socket::shutdown_both, ec);
      return;
    }
  }
}

std::vector<std::string> TestOrigin::heads() {
  std::lock_guard guard(lock_);
  return heads_;
}

TestOrigin::~TestOrigin() {
  stopping_ = true;
  boost::system::error_code ignored;
  {
    // Wake the blocking accept with a connection of our own.
    tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ignored);
  }
  // After this join no connection can be added, so the socket set and the thread list are final.
  thread_.join();
  acceptor_.close(ignored);
  {
    // Connection threads use the io_context: end their reads and join them.
    std::lock_guard guard(lock_);
    for (const int fd : openSockets_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without the lock: each connection thread takes it to erase its socket, and holding it
  // here would deadlock.
  for (auto& t : connections_) t.join();
}

ScriptedServer::ScriptedServer(Script script, std::string address, std::uint16_t port)
    : acceptor_(io_), script_(std::move(script)) {
  const tcp::endpoint endpoint(asio::ip::make_address(address), port);
  acceptor_.open(endpoint.protocol());
  // Must precede bind: it lets a fixed port be bound again while old connections linger in
  // TIME_WAIT.
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this] {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      if (ec || stopping_) return;
      ++accepted_;
      std::lock_guard guard(lock_);
      handlers_.emplace_back([this, s = std::move(socket)]() mutable {
        // An exception leaving a thread would terminate the whole test process; a script may throw
        // when its peer goes away.
        try {
          script_(s);
        } catch (...) {
        }
      });
    }
  });
}

ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  boost::system::error_code ignored;
  {
    tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ignored);
  }
  thread_.join();
  acceptor_.close(ignored);
  std::lock_guard guard(lock_);
  // The sockets aren't shut down here, so a script must return by itself or this waits. Handlers
  // never take lock_, so holding it is harmless.
  for (auto& t : handlers_) t.join();
}

UdpSink::UdpSink() : socket_(io_, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0)) {
  port_ = socket_.local_endpoint().port();
  thread_ = std::thread([this] {
    // Larger than the largest UDP payload, so no datagram is cut.
    char buffer[65536];
    for (;;) {
      boost::system::error_code ec;
      asio::ip::udp::endpoint from;
      const std::size_t n = socket_.receive_from(asio::buffer(buffer), from, 0, ec);
      // Tested before the error and before storing, so the wake-up datagram isn't recorded.
      if (stopping_) return;
      if (ec) continue;
      std::lock_guard guard(lock_);
      received_.push_back({std::string(buffer, n), std::chrono::steady_clock::now()});
    }
  });
}

UdpSink::~UdpSink() {
  stopping_ = true;
  boost::system::error_code ignored;
  asio::ip::udp::socket poke(io_, asio::ip::udp::v4());
  poke.send_to(asio::buffer("x", 1), {asio::ip::address_v4::loopback(), port_}, 0, ignored);
  thread_.join();
}

std::vector<UdpSink::Datagram> UdpSink::datagrams() {
  std::lock_guard guard(lock_);
  return received_;
}

bool UdpSink::waitForCount(std::size_t count, std::chrono::milliseconds timeout) {
  // Polls copies of the list; more datagrams than asked for also satisfy it.
  return waitFor([&] { return datagrams().size() >= count; }, timeout);
}

}  // namespace kiv::test
