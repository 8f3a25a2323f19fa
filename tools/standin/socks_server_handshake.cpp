/*
 * Reads the client's SOCKS5 handshake messages from a socket and writes raw answers back. The
 * message readers all rest on readExactly, so a message is returned only when its bytes have fully
 * arrived. Calls must follow the order on the wire, because each one consumes just its own message
 * from the stream. Apart from the password message's version, judging the contents is left to the
 * caller.
 */
#include "socks_server_handshake.h"

#include <algorithm>
#include <array>

namespace kiv::standin::socks {
namespace {

// async_read ends when the buffer is full or with an error, and an early end of stream counts as
// an error. The buffer must live until the read completes; callers pass locals of their own
// suspended coroutine.
awaitable<bool> readExactly(tcp::socket& socket, void* data, std::size_t size) {
  auto [error, n] = co_await asio::async_read(socket, asio::buffer(data, size), use_nothrow);
  co_return !error && n == size;
}

awaitable<std::optional<std::uint8_t>> readByte(tcp::socket& socket) {
  std::uint8_t byte = 0;
  if (!co_await readExactly(socket, &byte, 1)) co_return std::nullopt;
  co_return byte;
}

// A length byte followed by that many bytes.
awaitable<std::optional<std::string>> readShortText(tcp::socket& socket) {
  const auto length = co_await readByte(socket);
  if (!length) co_return std::nullopt;
  std::string text(*length, '\0');
  // Zero is a valid length and gives an empty text without another read; the single length byte
  // caps the text at 255 bytes.
  if (*length > 0 && !co_await readExactly(socket, text.data(), text.size()))
    co_return std::nullopt;
  co_return text;
}

}  // namespace

bool Greeting::offers(std::uint8_t method) const {
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

awaitable<std::optional<Greeting>> readGreeting(tcp::socket& socket) {
  // The version, then the number of method bytes: 05 02 00 02 gives version 5 with methods 0 and
  // 2.
  std::array<std::uint8_t, 2> head{};
  if (!co_await readExactly(socket, head.data(), head.size())) co_return std::nullopt;
  Greeting greeting;
  greeting.version = head[0];
  greeting.methods.resize(head[1]);
  if (head[1] > 0 && !co_await readExactly(socket, greeting.methods.data(), head[1])) {
    co_return std::nullopt;
  }
  co_return greeting;
}

awaitable<std::optional<Credentials>> readCredentials(tcp::socket& socket) {
  const auto version = co_await readByte(socket);
  // Another version stops before the name is read, and looks to the caller like a broken
  // connection.
  if (!version || *version != kPasswordAuthVersion) co_return std::nullopt;
  auto user = co_await readShortText(socket);
  if (!user) co_return std::nullopt;
  auto password = co_await readShortText(socket);
  if (!password) co_return std::nullopt;
  co_return Credentials{std::move(*user), std::move(*password)};
}

awaitable<std::optional<Request>> readRequest(tcp::socket& socket) {
  std::array<std::uint8_t, 4> head{};
  if (!co_await readExactly(socket, head.data(), head.size())) co_return std::nullopt;
  Request request;
  request.version = head[0];
  request.command = head[1];
  // head[2] is the reserved byte, which is read but not checked.
  const std::uint8_t addressType = head[3];
  Target target;
  target.addressType = addressType;
  if (addressType == kAddressIpv4) {
    asio::ip::address_v4::bytes_type bytes{};
    if (!co_await readExactly(socket, bytes.data(), bytes.size())) co_return std::nullopt;
    target.host = asio::ip::address_v4(bytes).to_string();
  } else if (addressType == kAddressIpv6) {
    asio::ip::address_v6::bytes_type bytes{};
    if (!co_await readExactly(socket, bytes.data(), bytes.size())) co_return std::nullopt;
    target.host = asio::ip::address_v6(bytes).to_string();
  } else if (addressType == kAddressName) {
    auto name = co_await readShortText(socket);
    if (!name) co_return std::nullopt;
    target.host = std::move(*name);
  } else {
    // The address's length is unknown, so the port can't be read either.
    co_return request;
  }
  std::array<std::uint8_t, 2> port{};
  if (!co_await readExactly(socket, port.data(), port.size())) co_return std::nullopt;
  // The port comes high byte first: 0x01 0xBB gives 256 + 187 = 443.
  target.port = static_cast<std::uint16_t>(port[0] << 8 | port[1]);
  request.target = std::move(target);
  co_return request;
}

awaitable<bool> writeBytes(tcp::socket& socket, std::span<const std::uint8_t> bytes) {
  // async_write continues until everything is written or an error occurs, so the error alone
  // decides.
  auto [error, n] = co_await asio::async_write(socket, asio::buffer(bytes), use_nothrow);
  co_return !error;
}

}  // namespace kiv::standin::socks
