#pragma once

#include <string>

namespace kiv::standin {

// Base URLs of the stand-in's own APIs, without a trailing "/". Filled when the stand-in
// starts, before any request is served, and read by answers that point back at it.
struct ServiceUrls {
  std::string account;
  std::string line;
};

}  // namespace kiv::standin
