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

__attribute__((visibility("default"))) void ResetS5Config();
}
