#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "lib/utils/descriptor_budget.h"

namespace kiv::engine {

using tcp = boost::asio::ip::tcp;

// Called for every chunk moved: (bytes from B to A, bytes from A to B).
using CountingAction = std::function<void(std::size_t fromB, std::size_t toB)>;

struct RelayOutcome {
  std::string error;            // the first failure, empty when both sides ended cleanly
  std::uint64_t bytesBToA = 0;  // "R"
  std::uint64_t bytesAToB = 0;  // "W"
};

struct RelayOptions {
  // Bytes already read from A that go to B first (a pipelined request).
  std::string initialAToB;
  CountingAction counting;
  // How long the remaining direction may stay idle after the other ended.
  std::chrono::milliseconds halfCloseIdle{60000};
  // Where the outcome goes when the relay ends; none: nobody asks for it.
  RelayOutcome* outcome = nullptr;
  // The two sockets' place in the engine's descriptor budget, given back
  // once the relay has closed them.
  DescriptorLease descriptors{};
};

// Relays bytes both ways between A and B until both directions have ended,
// both in one coroutine that waits for whichever side is ready next.
// When one side ends its sending, the end is passed on (the other side's send
// direction is shut down) and the other direction goes on, so no answer is
// cut; an error on either side closes both. After a half-close the remaining
// direction may idle for at most `halfCloseIdle`. The relay owns both sockets
// and closes them when it returns. Buffers come
// from the shared LeakyBuf pool and are held only while bytes are being
// moved, not while a side is idle; a bulk stretch moves its bytes through a
// kernel pipe (splice), likewise held only while it lasts.
boost::asio::awaitable<void> ioBindV2(tcp::socket a, tcp::socket b, RelayOptions options);

// The same relay started from the sockets' loop without a coroutine: an idle
// connection then keeps one object, its two waits and the two sockets. A
// terminal cancellation on `cancellation` ends it; `ended` is called once it
// has ended, after both sockets are closed.
void startRelay(tcp::socket a, tcp::socket b, RelayOptions options,
                boost::asio::cancellation_slot cancellation, std::function<void()> ended);

// Closes a connection at once, swallowing every failure.
void CloseConn(tcp::socket& connection);

}  // namespace kiv::engine
