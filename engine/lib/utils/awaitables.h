#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace kiv::engine {

// Completion token for coroutines that inspect an operation's error code
// rather than have it thrown.
inline constexpr auto kAsTuple = boost::asio::as_tuple(boost::asio::use_awaitable);

// The same for the waits a connection makes over and over, or for its whole
// idle life: the operation is awaited directly, where `kAsTuple` gives each
// one a coroutine frame of its own for as long as it waits.
inline constexpr auto kAwaitDirect = boost::asio::as_tuple(boost::asio::deferred);

}  // namespace kiv::engine
