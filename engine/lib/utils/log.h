#pragma once

#include <fmt/format.h>

#include <string_view>

namespace kiv::engine {

// Writes one line through the standard line logger: standard error, prefixed
// with the local date and time ("2006/01/02 15:04:05 ").
void logLine(std::string_view text);

// Writes one plain diagnostic line to standard output.
void printLine(std::string_view text);

template <class... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
  logLine(fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void printLinef(fmt::format_string<Args...> format, Args&&... args) {
  printLine(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace kiv::engine
