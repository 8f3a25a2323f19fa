#pragma once

#include <cstdint>
#include <limits>

#include "asio_common.h"
#include "standin_types.h"

namespace kiv::standin {

inline constexpr std::uint64_t kUnlimitedBytes = std::numeric_limits<std::uint64_t>::max();

// Copies bytes both ways between the client and the target until both directions have
// ended. When one side ends sending, the other side's sending is shut down and the other
// direction goes on, so a half-close passes through and no byte is cut. A broken side ends
// both directions. Each direction reads into one buffer of `bufferSize` bytes. After
// `clientBudget` bytes have been sent to the client, both connections are closed (a
// deliberate fault).
awaitable<void> relay(tcp::socket& client, tcp::socket& target,
                      std::size_t bufferSize = kDefaultRelayBufferSize,
                      std::uint64_t clientBudget = kUnlimitedBytes);

}  // namespace kiv::standin
