#pragma once

#include <sys/resource.h>

namespace kiv::host {

// The process's limits on open descriptors.
struct DescriptorLimits {
  rlim_t soft = 0;
  rlim_t hard = 0;
};

// Most a start raises the soft limit to: far beyond what the engine's ports
// need, and still small enough for code that sizes tables by the limit.
inline constexpr rlim_t kMostDescriptors = 65536;

// The soft limit to run with: the hard limit, at most kMostDescriptors, and
// never below the soft limit already set.
rlim_t raisedSoftLimit(const DescriptorLimits& limits);

// Raises the soft limit (see raisedSoftLimit), so that many proxy
// connections can't starve the window and the control API of descriptors,
// prints the limits before and after, and returns those before. Programs the
// process starts get the earlier soft limit back (many of them expect the
// usual 1,024): every child of fork(), as the desktop's browser launch
// makes, through a fork handler, and QProcess children through
// restoreDescriptorLimit as their child process modifier. Call once, at the
// start of main, before any thread runs.
DescriptorLimits raiseDescriptorLimit();

// Puts the soft limit the process started with back; for a child process
// between fork and exec (it makes system calls only).
void restoreDescriptorLimit() noexcept;

}  // namespace kiv::host
