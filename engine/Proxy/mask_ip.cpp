/*
 * Shortens an address for log lines by keeping the text up to and including its last separator and
 * putting "*" after it.
 */
#include "Proxy/mask_ip.h"

#include <algorithm>

namespace kiv::engine::proxy {

std::string maskIp(std::string_view ip) {
  if (ip.empty()) return {};
  if (std::count(ip.begin(), ip.end(), '.') == 3) {
    return std::string(ip.substr(0, ip.rfind('.') + 1)) + "*";
  }
  const std::size_t colon = ip.rfind(':');
  if (colon != std::string_view::npos && colon > 0)
    return std::string(ip.substr(0, colon + 1)) + "*";
  return "*";
}

std::string maskAfterLastDot(std::string_view ip) {
  const std::size_t dot = ip.rfind('.');
  if (dot != std::string_view::npos && dot > 0) return std::string(ip.substr(0, dot + 1)) + "*";
  return std::string(ip);
}

}  // namespace kiv::engine::proxy
