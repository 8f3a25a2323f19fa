#include "support/ports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kiv::test {
namespace {

bool canBind(int type, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) return false;
  // Every TCP listener of the engine, the stand-in and the tests binds with
  // SO_REUSEADDR, so a port whose last connections wait out TIME_WAIT is free
  // to them; without it, a busy machine's closed connections leave too few
  // whole ranges (a test of 61 ports once found none in 1,000 draws).
  const int on = 1;
  if (type == SOCK_STREAM) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// ctest runs several test processes at once (and CI clones may share a
// machine), and each draws its ports from the same range: one process could
// take a port that another found free a moment ago, or bind a port just after
// another freed it and looks for it to refuse connections. A port handed out
// is therefore reserved for the life of the process: a file named after the
// port holds the process id, and a port whose file names a live process is
// not handed out again. The files are read and written under one lock, held
// only meanwhile, so that no descriptor stays open (tests count them).
class Reservations {
 public:
  Reservations() {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    lock_ = ::open((folder_ / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
  }
  ~Reservations() {
    if (lock_ >= 0) ::close(lock_);
  }

  // Whether no live process (this one included) holds the port.
  bool free(int type, std::uint16_t port) const {
    if (lock_ < 0) return true;  // No shared folder: only the bind check protects the port.
    const auto owner = ownerOf(pathOf(type, port));
    return !owner || (!isSelf(*owner) && !alive(*owner));
  }
  void hold(int type, std::uint16_t port) const {
    if (lock_ >= 0) {
      std::ofstream(pathOf(type, port), std::ios::trunc)
          << ::getpid() << ' ' << startTimeOf(::getpid()).value_or(0);
    }
  }

 private:
  std::filesystem::path pathOf(int type, std::uint16_t port) const {
    return folder_ / ((type == SOCK_STREAM ? "tcp-" : "udp-") + std::to_string(port));
  }
  // A process id with the time the process started: ids are reused (a busy
  // machine wraps through 32768 of them in minutes), the pair is not.
  struct Owner {
    pid_t pid = 0;
    unsigned long long startTime = 0;
  };

  static std::optional<Owner> ownerOf(const std::filesystem::path& path) {
    std::ifstream file(path);
    Owner owner;
    if (!(file >> owner.pid) || owner.pid <= 0) return std::nullopt;
    file >> owner.startTime;
    return owner;
  }
  static bool isSelf(const Owner& owner) { return owner.pid == ::getpid(); }
  static bool alive(const Owner& owner) {
    if (::kill(owner.pid, 0) != 0 && errno != EPERM) return false;
    // A reservation without a start time (an older test build) goes by the id.
    const auto started = startTimeOf(owner.pid);
    return owner.startTime == 0 || !started || *started == owner.startTime;
  }
  // The process's start time in clock ticks since boot (field 22 of its stat
  // line, counted after the command name, which may hold spaces).
  static std::optional<unsigned long long> startTimeOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    const auto end = line.rfind(')');
    if (end == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long start = 0;
    if (fields >> start) return start;
    return std::nullopt;
  }

  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "kiv-test-ports";
  int lock_ = -1;
};

// Reserves `count` consecutive ports from `first` when all of them can be
// bound and no other test process holds any of them.
bool claim(int type, std::uint16_t first, int count) {
  Reservations reservations;
  for (int i = 0; i < count; ++i) {
    const auto port = static_cast<std::uint16_t>(first + i);
    if (!canBind(type, port) || !reservations.free(type, port)) return false;
  }
  for (int i = 0; i < count; ++i) reservations.hold(type, static_cast<std::uint16_t>(first + i));
  return true;
}

std::mt19937& rng() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

std::uint16_t freeTcpPort() { return freeTcpPortRange(1); }

std::uint16_t freeUdpPort() {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto port =
        static_cast<std::uint16_t>(std::uniform_int_distribution<int>(20000, 59000)(rng()));
    if (claim(SOCK_DGRAM, port, 1)) return port;
  }
  throw std::runtime_error("no free UDP port");
}

std::uint16_t freeTcpPortRange(int count) {
  // Ports are drawn from a range below the kernel's ephemeral ports
  // (32768-60999 by default would collide with outgoing connections).
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int first = std::uniform_int_distribution<int>(20000, 32000 - count)(rng());
    if (claim(SOCK_STREAM, static_cast<std::uint16_t>(first), count)) {
      return static_cast<std::uint16_t>(first);
    }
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
