#include "main.h"

extern "C" {

void InitS5Config(const char*, std::int64_t, const char*, std::int64_t, const char*, std::int64_t,
                  std::int64_t, std::int64_t, std::int64_t, std::int64_t, const char*, std::int64_t,
                  std::int64_t, const char*, std::int64_t, std::int64_t, std::int64_t,
                  std::int64_t) {}

void ResetS5Config() {}
}
