/*
 * Decides which addresses count as loopback and turns host text into such an address without a
 * name lookup. A listening endpoint is made only from an address that passed this check; other
 * hosts throw.
 */
#include "loopback.h"

#include <stdexcept>

namespace kiv::standin {

bool isLoopback(const asio::ip::address& address) {
  if (address.is_v4()) return address.to_v4().is_loopback();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).is_loopback();
  return v6.is_loopback();
}

std::optional<asio::ip::address> loopbackAddressOf(std::string_view host) {
  // Brackets are not part of an address literal, so "[::1]" has to be parsed as "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host == "localhost") return asio::ip::make_address_v4("127.0.0.1");
  boost::system::error_code error;
  const auto address = asio::ip::make_address(host, error);
  if (error || !isLoopback(address)) return std::nullopt;
  return address;
}

tcp::endpoint loopbackListenEndpoint(const std::string& host, std::uint16_t port) {
  const auto address = loopbackAddressOf(host);
  if (!address) {
    throw std::invalid_argument("refusing to listen on " + host +
                                ": the stand-in listens on loopback addresses only");
  }
  return {*address, port};
}

std::string endpointText(std::string_view host, std::uint16_t port) {
  std::string text;
  if (host.find(':') != std::string_view::npos) {
    text.append("[").append(host).append("]");
  } else {
    text.append(host);
  }
  return text + ":" + std::to_string(port);
}

}  // namespace kiv::standin
