#pragma once

#include <cstdint>

// The engine's exported entry points, called by the host program.
// Texts are passed as a pointer to their bytes and a byte count (no
// terminating zero); the engine copies them before returning.
extern "C" {

__attribute__((visibility("default"))) void InitS5Config(
    const char* username, std::int64_t usernameLength, const char* password,
    std::int64_t passwordLength, const char* uuid, std::int64_t uuidLength, std::int64_t startPort,
    std::int64_t portNum, std::int64_t apiPort, std::int64_t keepPort, const char* innerIp,
    std::int64_t innerIpLength, std::int64_t udpPort, const char* overrideHost,
    std::int64_t overrideHostLength, std::int64_t overridePort, std::int64_t userBalanceIpT,
    std::int64_t effectiveTime);

// How the last start ended, once every start and reset called before has
// run: 1 when its control API serves, 0 when it does not. `reason` receives
// why not (UTF-8, at most `reasonCapacity` bytes, not terminated) and
// `reasonLength` the reason's whole length in bytes; `reportPort` receives
// the local UDP port the engine's reports come from (0 without reports).
// The outputs may be null.
__attribute__((visibility("default"))) std::int64_t S5StartOutcome(char* reason,
                                                                   std::int64_t reasonCapacity,
                                                                   std::int64_t* reasonLength,
                                                                   std::int64_t* reportPort);

__attribute__((visibility("default"))) void ResetS5Config();
}
