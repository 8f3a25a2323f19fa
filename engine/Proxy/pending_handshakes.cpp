#include "Proxy/pending_handshakes.h"

#include <boost/asio/post.hpp>

namespace kiv::engine::proxy {
namespace asio = boost::asio;

// One connection in the queue. Shared with a close on its way to the
// connection's loop, which finds the socket gone when the handshake ended
// first.
struct PendingHandshakes::Ticket : std::enable_shared_from_this<Ticket> {
  explicit Ticket(asio::ip::tcp::socket& socket)
      : socket(&socket), executor(socket.get_executor()) {}
  asio::ip::tcp::socket* socket;  // none once the handshake has ended (its loop only)
  asio::any_io_executor executor;
  Ticket* earlier = nullptr;
  Ticket* later = nullptr;
  bool queued = false;
};

PendingHandshakes::Place::Place(PendingHandshakes& queue, asio::ip::tcp::socket& socket)
    : queue_(queue), ticket_(std::make_shared<Ticket>(socket)) {
  queue_.join(*ticket_);
}

PendingHandshakes::Place::~Place() {
  queue_.leave(*ticket_);
  ticket_->socket = nullptr;
}

void PendingHandshakes::join(Ticket& ticket) {
  std::shared_ptr<Ticket> evicted;
  {
    std::lock_guard guard(lock_);
    if (count_ >= cap_.load(std::memory_order_relaxed) && oldest_ != nullptr) {
      // Still queued, so its Place still owns it.
      evicted = oldest_->shared_from_this();
      unlink(*evicted);
    }
    ticket.earlier = newest_;
    if (newest_ != nullptr) newest_->later = &ticket;
    newest_ = &ticket;
    if (oldest_ == nullptr) oldest_ = &ticket;
    ticket.queued = true;
    ++count_;
  }
  if (!evicted) return;
  // Its socket is used only on its own loop: closed there, unless its
  // handshake has ended meanwhile.
  const auto executor = evicted->executor;
  asio::post(executor, [evicted = std::move(evicted)] {
    if (evicted->socket == nullptr) return;
    boost::system::error_code ignored;
    evicted->socket->close(ignored);
  });
}

void PendingHandshakes::leave(Ticket& ticket) {
  std::lock_guard guard(lock_);
  if (ticket.queued) unlink(ticket);
}

void PendingHandshakes::unlink(Ticket& ticket) {
  (ticket.earlier != nullptr ? ticket.earlier->later : oldest_) = ticket.later;
  (ticket.later != nullptr ? ticket.later->earlier : newest_) = ticket.earlier;
  ticket.earlier = ticket.later = nullptr;
  ticket.queued = false;
  --count_;
}

}  // namespace kiv::engine::proxy
