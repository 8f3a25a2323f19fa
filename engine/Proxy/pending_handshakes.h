#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace kiv::engine::proxy {

// The proxy connections still in their handshake, across every port, in the
// order they arrived. Their number is capped: at the cap the one that has
// waited longest is closed to admit the next, so that peers that connect
// and send nothing can't hold the engine's descriptors until each one's
// handshake limit passes. Used from every loop.
class PendingHandshakes {
  struct Ticket;

 public:
  explicit PendingHandshakes(std::size_t cap) : cap_(cap) {}
  PendingHandshakes(const PendingHandshakes&) = delete;
  PendingHandshakes& operator=(const PendingHandshakes&) = delete;

  // Applies to connections that arrive from now on.
  void setCap(std::size_t cap) { cap_.store(cap, std::memory_order_relaxed); }

  // A connection's place in the queue while its handshake lasts, made and
  // ended on the connection's own loop; the socket must outlive it. Taking
  // a place at the cap closes the connection that has waited longest (on
  // that connection's loop).
  class Place {
   public:
    Place(PendingHandshakes& queue, boost::asio::ip::tcp::socket& socket);
    ~Place();
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

   private:
    PendingHandshakes& queue_;
    std::shared_ptr<Ticket> ticket_;
  };

 private:
  void join(Ticket& ticket);
  void leave(Ticket& ticket);
  void unlink(Ticket& ticket);

  std::atomic<std::size_t> cap_;
  std::mutex lock_;
  Ticket* oldest_ = nullptr;
  Ticket* newest_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace kiv::engine::proxy
