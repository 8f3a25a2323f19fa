#include "support/ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <stdexcept>

namespace kiv::test {
namespace {

bool canBind(int type, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

std::mt19937& rng() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

std::uint16_t freeTcpPort() { return freeTcpPortRange(1); }

std::uint16_t freeUdpPort() {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto port = static_cast<std::uint16_t>(std::uniform_int_distribution<int>(20000, 59000)(rng()));
    if (canBind(SOCK_DGRAM, port)) return port;
  }
  throw std::runtime_error("no free UDP port");
}

std::uint16_t freeTcpPortRange(int count) {
  // Ports are drawn from a range below the kernel's ephemeral ports
  // (32768-60999 by default would collide with outgoing connections).
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int first = std::uniform_int_distribution<int>(20000, 32000 - count)(rng());
    bool allFree = true;
    for (int i = 0; i < count && allFree; ++i) {
      allFree = canBind(SOCK_STREAM, static_cast<std::uint16_t>(first + i));
    }
    if (allFree) return static_cast<std::uint16_t>(first);
  }
  throw std::runtime_error("no free TCP port range");
}

std::string uniqueLoopbackAddress() {
  // Tests run in parallel processes; a random second and third octet per
  // process plus a counter keeps them apart.
  static const int base = std::uniform_int_distribution<int>(1, 250)(rng());
  static const int second = std::uniform_int_distribution<int>(1, 250)(rng());
  static std::atomic<int> counter{1};
  const int n = counter++;
  return "127." + std::to_string(base) + "." + std::to_string((second + n / 250) % 250 + 1) + "." +
         std::to_string(n % 250 + 2);
}

}  // namespace kiv::test
