/*
 * Raises the soft descriptor limit for this process and undoes that in its children. The earlier
 * limit is stored before the fork handler that reads it is registered.
 */
#include "host/descriptor_limit.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace kiv::host {
namespace {

// The soft limit before the raise, for the fork handler, which gets no
// context of its own; written once, before any thread runs.
rlim_t softLimitAtStart = RLIM_INFINITY;

std::string limitText(rlim_t limit) {
  return limit == RLIM_INFINITY ? std::string("unlimited") : std::to_string(limit);
}

}  // namespace

// Soft 1024 with hard 524288 gives 65536, and with hard 4096 gives 4096; a soft limit of 100000
// stays.
rlim_t raisedSoftLimit(const DescriptorLimits& limits) {
  const rlim_t wanted =
      limits.hard == RLIM_INFINITY ? kMostDescriptors : std::min(limits.hard, kMostDescriptors);
  return std::max(limits.soft, wanted);
}

DescriptorLimits raiseDescriptorLimit() {
  rlimit current{};
  if (::getrlimit(RLIMIT_NOFILE, &current) != 0) return {};
  const DescriptorLimits before{current.rlim_cur, current.rlim_max};
  rlimit raised = current;
  raised.rlim_cur = raisedSoftLimit(before);
  // A refused raise isn't fatal: `raised` falls back to the current limits, so nothing is
  // registered and the printed line shows no change.
  if (raised.rlim_cur != current.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
    raised = current;
  }
  // The second test keeps a repeated call from overwriting the first limit or registering the
  // handler twice.
  if (raised.rlim_cur != current.rlim_cur && softLimitAtStart == RLIM_INFINITY) {
    softLimitAtStart = current.rlim_cur;
    ::pthread_atfork(nullptr, nullptr, restoreDescriptorLimit);
  }
  std::printf("open descriptor limit: soft %s (was %s), hard %s\n",
              limitText(raised.rlim_cur).c_str(), limitText(current.rlim_cur).c_str(),
              limitText(current.rlim_max).c_str());
  std::fflush(stdout);
  return before;
}

void restoreDescriptorLimit() noexcept {
  // RLIM_INFINITY means no raise was recorded.
  if (softLimitAtStart == RLIM_INFINITY) return;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = softLimitAtStart;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace kiv::host
