/*
 * Sends JSON to the report socket held in the engine state, either as a single notice or as a long
 * list of lines cut into batches. A list report is a coroutine: it serializes a batch, tries to
 * send it, and waits on a timer between retries and after full batches, so the loop can run other
 * work meanwhile. A batch that can't be serialized is skipped, while one that can't be sent ends
 * the report.
 */
#include "Proxy/udp_reports.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Proxy/engine_state.h"
#include "lib/utils/awaitables.h"
#include "lib/utils/go_text.h"
#include "lib/utils/log.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;

namespace {

constexpr std::size_t kLinesPerDatagram = 30;
constexpr auto kPauseAfterFullDatagram = std::chrono::milliseconds(500);
constexpr int kSendAttempts = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(5);

}  // namespace

void sendNotice(const std::string& json) {
  auto socket = state().auth.UdpConn;
  if (!socket || !socket->is_open()) return;
  boost::system::error_code ignored;
  socket->send(asio::buffer(json), 0, ignored);
}

// The message and lines are taken by value because the coroutine outlives the call's first
// suspension; references could dangle by the time a later batch is built.
asio::awaitable<void> sendLineReport(int code, std::string msg, std::vector<IpInfo> lines) {
  auto socket = state().auth.UdpConn;
  if (!socket) co_return;
  const std::string port = std::to_string(state().auth.UdpPort);
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (std::size_t start = 0; start < lines.size(); start += kLinesPerDatagram) {
    // The end is exclusive: 65 lines give the ranges 0 to 30, 30 to 60 and 60 to 65. An empty list
    // sends nothing.
    const std::size_t end = std::min(lines.size(), start + kLinesPerDatagram);
    HttpResponseLine datagram{code,
                              msg,
                              {lines.begin() + static_cast<std::ptrdiff_t>(start),
                               lines.begin() + static_cast<std::ptrdiff_t>(end)}};
    std::string payload;
    try {
      payload = htmlSafeJson(toJson(datagram));
    } catch (const std::exception& e) {
      printLine(std::string("errBack: ") + e.what());
      continue;
    }
    bool sent = false;
    for (int attempt = 0; attempt < kSendAttempts && !sent; ++attempt) {
      // Checked before each attempt because the socket may have been closed during a pause.
      if (!socket->is_open()) break;  // the engine was stopped
      boost::system::error_code ec;
      socket->send(asio::buffer(payload), 0, ec);
      if (!ec) {
        sent = true;
        break;
      }
      timer.expires_after(kRetryPause);
      co_await timer.async_wait(kAsTuple);
    }
    if (!sent) {
      // Counts from the start of the failed batch: if the second batch of 65 lines fails, 35 are
      // reported as not sent.
      printLine("udp report dropped: " + std::to_string(lines.size() - start) + " lines not sent");
      co_return;
    }
    const bool full = end - start == kLinesPerDatagram;
    printLine(port + (full ? " write back: " : " final write back: ") +
              std::to_string(payload.size()) + " bytes");
    if (full) {
      timer.expires_after(kPauseAfterFullDatagram);
      co_await timer.async_wait(kAsTuple);
    }
  }
}

}  // namespace kiv::engine::proxy
