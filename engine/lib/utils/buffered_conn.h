#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <string>
#include <string_view>

#include "lib/utils/deadlines.h"
#include "lib/utils/socket_io.h"

namespace kiv::engine {

// A client connection whose reads go through a buffer: the bytes read ahead
// while finding out what the client speaks are read again by what follows,
// and whatever is left over is relayed, never lost.
class BufferedConn {
 public:
  explicit BufferedConn(boost::asio::ip::tcp::socket& conn) : conn_(conn), deadline_(*this) {}
  BufferedConn(const BufferedConn&) = delete;
  BufferedConn& operator=(const BufferedConn&) = delete;

  boost::asio::ip::tcp::socket& Conn() { return conn_; }
  std::size_t Buffered() const { return buffer_.size(); }
  // The first n buffered bytes (fewer when fewer are buffered), not taken.
  std::string_view Peek(std::size_t n) const { return std::string_view(buffer_).substr(0, n); }
  // Takes the first n buffered bytes.
  std::string Read(std::size_t n);
  // Takes everything buffered.
  std::string ReadAll();
  // Bounds every later wait of `fill` by `limit` from now (a handshake's
  // deadline): a fill that reaches it fails with "i/o timeout". Only a fill
  // under way is ended when the time is up; the deadline goes with this
  // object.
  void setDeadline(std::chrono::milliseconds limit);
  // The next fill is for the answer to what was just sent, which can't have
  // come yet: it waits before it reads.
  void expectAnswer() { answerExpected_ = true; }
  // Reads once from the connection onto the buffer, at most `limit` bytes;
  // the error text reads "EOF" at the end of the stream.
  boost::asio::awaitable<std::string> fill(std::size_t limit);
  // The same without waiting: false when nothing has arrived yet (a failure
  // or the end of the stream count as arrived, and show in the next read).
  bool fillNow(std::size_t limit);

 private:
  // One read of what has arrived, without waiting.
  IoResult readNow(std::size_t limit);
  bool timedOut() const;

  // Ends the wait of a fill under way when the time is up.
  class FillDeadline final : public Deadline {
   public:
    explicit FillDeadline(BufferedConn& conn) : conn_(conn) {}
    bool over = false;  // the time is up

   private:
    void passed() override;
    BufferedConn& conn_;
  };

  boost::asio::ip::tcp::socket& conn_;
  std::string buffer_;
  FillDeadline deadline_;
  bool waiting_ = false;
  bool answerExpected_ = false;
};

}  // namespace kiv::engine
