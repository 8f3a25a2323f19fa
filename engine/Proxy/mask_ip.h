#pragma once

#include <string>
#include <string_view>

namespace kiv::engine::proxy {

// The text log lines show for an exit line's address: 10.1.2.3 -> 10.1.2.*,
// fe80::1 -> fe80::*, anything else -> *; empty stays empty.
std::string maskIp(std::string_view ip);

// Everything after the last "." replaced by "*" when that "." is not the
// first character; otherwise the text unchanged.
std::string maskAfterLastDot(std::string_view ip);

}  // namespace kiv::engine::proxy
