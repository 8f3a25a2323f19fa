#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kiv::standin {

// Lower-case hexadecimal text of `bytes` bytes from the system's secure generator, so that
// session tokens and captcha ids can't be guessed from earlier ones.
std::string randomHex(std::size_t bytes);

// `length` characters drawn from `alphabet` (which must not be empty).
std::string randomText(std::size_t length, std::string_view alphabet);

}  // namespace kiv::standin
