// Load generator and target server for the relay benchmarks.
//
//   relay_loadgen serve --listen IP:PORT[,IP:PORT...]
//   relay_loadgen throughput --proxy SPEC --target IP:PORT --bytes N
//   relay_loadgen rate --proxy SPEC --target IP:PORT --concurrency C --seconds S
//   relay_loadgen idle --proxy SPEC --target IP:PORT --count N --hold-seconds S
//   relay_loadgen soak --proxy SPEC[,SPEC...] --target IP:PORT[,IP:PORT...] --connections N
//   --seconds S
//   relay_loadgen charge --gateway IP:PORT --user U --password P --host NAME --count N
//
// SPEC is "none", "socks5://[user:pass@]ip:port" or "http://ip:port".
// Results are printed as one JSON object on standard output.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "proxy_dial.h"

namespace asio = boost::asio;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Reads the arguments as name and value pairs from `first` on. A last name without a value is
// dropped, a repeated flag keeps its last value, and unknown names are stored unnoticed. A missing
// flag shows up later, when a mode's flags.at() throws and main prints the exception.
std::map<std::string, std::string> parseFlags(int argc, char** argv, int first) {
  std::map<std::string, std::string> flags;
  for (int i = first; i + 1 < argc; i += 2) flags[argv[i]] = argv[i + 1];
  return flags;
}

// The last colon separates the port, so the colons inside an IPv6 address stay with the address:
// "::1:8080" gives ::1 and 8080. Text that is not a numeric address, or a port that is not a
// number, throws.
tcp::endpoint endpointOf(const std::string& text) {
  const auto colon = text.rfind(':');
  return {asio::ip::make_address(text.substr(0, colon)),
          static_cast<unsigned short>(std::stoi(text.substr(colon + 1)))};
}

// hardware_concurrency may return 0 when the count is unknown; at least one loop is needed because
// Loops::at divides by the pool's size.
unsigned threadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// A pool of single-threaded io_contexts.
class Loops {
 public:
  // With `keepAlive`, loops wait for work until stop(); otherwise run()
  // returns once every loop has run out of work.
  explicit Loops(unsigned count, bool keepAlive = false) {
    for (unsigned i = 0; i < count; ++i) {
      // The hint 1 tells Asio that one thread will run this context, which is what run() does.
      // Handlers of one loop therefore never overlap, and a connection's coroutine needs no
      // strand; only state shared between loops needs atomics or a mutex.
      loops_.push_back(std::make_unique<asio::io_context>(1));
      if (keepAlive) guards_.push_back(asio::make_work_guard(*loops_.back()));
    }
  }
  // Wraps around, so callers can pass a running counter or a worker number: with 4 loops, index 6
  // is loop 2.
  asio::io_context& at(std::size_t i) { return *loops_[i % loops_.size()]; }
  std::size_t size() const { return loops_.size(); }
  // Blocks the calling thread until all loops have returned. Work for a pool without keepAlive
  // must be spawned before this call, since a loop that finds nothing to do returns at once.
  void run() {
    std::vector<std::thread> threads;
    for (auto& loop : loops_) threads.emplace_back([&loop] { loop->run(); });
    for (auto& t : threads) t.join();
  }
  // May be called from another thread while run() blocks. Dropping the guards removes the
  // artificial work, and stopping the contexts makes them return even with operations still
  // pending, which are then not completed.
  void stop() {
    guards_.clear();
    for (auto& loop : loops_) loop->stop();
  }

 private:
  // Held by pointer because an io_context can be neither copied nor moved, as a growing vector
  // would require.
  std::vector<std::unique_ptr<asio::io_context>> loops_;
  // Declared after the loops so that the guards, which refer to them, are destroyed first.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards_;
};

// The target: reads "<n>\n" and answers n bytes, until the client closes.
awaitable<void> serveClient(tcp::socket socket) {
  // One read-only 1 MiB block serves every connection on every thread, so answering costs no
  // allocation or filling per request.
  static const std::string block(1 << 20, 'x');
  socket.set_option(tcp::no_delay(true));
  asio::streambuf input;
  try {
    for (;;) {
      // n counts the bytes up to and including the newline, but the buffer may already hold more
      // than that. Consuming just n keeps the start of a following request for the next round.
      const std::size_t n = co_await asio::async_read_until(socket, input, '\n', use_awaitable);
      std::string line(asio::buffers_begin(input.data()),
                       asio::buffers_begin(input.data()) + static_cast<std::ptrdiff_t>(n));
      input.consume(n);
      // stoull stops at the newline; a line that doesn't start with a number throws, which ends
      // this connection through the catch below, as does the client closing.
      std::uint64_t remaining = std::stoull(line);
      while (remaining > 0) {
        // Large answers go out in blocks: 2,500,000 bytes become two writes of 1,048,576 and one
        // of 402,848. A request for 0 bytes gets no answer at all.
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block.size()));
        co_await asio::async_write(socket, asio::buffer(block.data(), chunk), use_awaitable);
        remaining -= chunk;
      }
    }
  } catch (const std::exception&) {
  }
}

// Splits "a,b,c" into its parts.
std::vector<std::string> splitList(const std::string& list) {
  // The result has at least one element, since an empty list gives one empty part; callers may
  // rely on front() and on dividing by its size. Empty parts are kept: "a,,b" gives "a", "" and
  // "b".
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto comma = list.find(',', start);
    parts.push_back(
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Takes the acceptor, the pool and the counter by reference, so they must outlive the coroutine;
// serve() keeps them on its stack while the loops run. The counter is shared by all acceptors,
// which spreads connections round robin over the pool whichever address they arrive at.
awaitable<void> acceptForever(tcp::acceptor& acceptor, Loops& loops,
                              std::atomic<std::size_t>& next) {
  for (;;) {
    // The loop is picked before accepting because the new socket is bound to it at creation.
    // Spawning serveClient on the same loop keeps the socket and its coroutine on one thread.
    auto& loop = loops.at(next++);
    tcp::socket socket = co_await acceptor.async_accept(loop, use_awaitable);
    asio::co_spawn(loop, serveClient(std::move(socket)), asio::detached);
  }
}

// Listens on every address of the list ("ip:port", port 0 for any); prints
// {"port":FIRST,"targets":["ip:port",...]}.
int serve(const std::map<std::string, std::string>& flags) {
  // keepAlive is needed here: at the start only loop 0 has work, and the others would return
  // before the first connection reached them.
  Loops loops(threadCount(), true);
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  std::string targets;
  for (const auto& address : splitList(flags.at("--listen"))) {
    acceptors.push_back(std::make_unique<tcp::acceptor>(loops.at(0), endpointOf(address)));
    acceptors.back()->listen(asio::socket_base::max_listen_connections);
    // Asks the socket for its address instead of repeating the flag, because with port 0 the
    // system picks the port when binding.
    const auto local = acceptors.back()->local_endpoint();
    targets += std::string(targets.empty() ? "" : ",") + "\"" + local.address().to_string() + ":" +
               std::to_string(local.port()) + "\"";
  }
  std::printf("{\"port\":%u,\"targets\":[%s]}\n", acceptors.front()->local_endpoint().port(),
              targets.c_str());
  // Standard output is usually fully buffered when it is a pipe. Flushing lets a script that waits
  // for this line read the ports, and as the acceptors are already listening, it can connect
  // straight away.
  std::fflush(stdout);
  // Starts at 1 so that the first connection lands on loop 1, if there is one, and not on loop 0,
  // which also does the accepting.
  std::atomic<std::size_t> next{1};
  for (auto& acceptor : acceptors)
    asio::co_spawn(loops.at(0), acceptForever(*acceptor, loops, next), asio::detached);
  loops.run();
  return 0;
}

int throughput(const std::map<std::string, std::string>& flags) {
  const auto proxy = bench::parseProxy(flags.at("--proxy"));
  const auto target = endpointOf(flags.at("--target"));
  const std::uint64_t bytes = std::stoull(flags.at("--bytes"));
  asio::io_context io;
  double seconds = 0;
  std::string error;
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        // Exceptions are caught inside the coroutine because the detached token gives nobody a
        // result; the message is carried out through `error` and turned into exit code 1.
        try {
          tcp::socket socket = co_await bench::dialThrough(proxy, target);
          const std::string request = std::to_string(bytes) + "\n";
          // The clock starts after the dial, so connecting and the proxy handshake are left out,
          // while the request's trip to the target is counted.
          const auto started = Clock::now();
          co_await asio::async_write(socket, asio::buffer(request), use_awaitable);
          std::vector<char> buffer(256 * 1024);
          std::uint64_t received = 0;
          while (received < bytes) {
            // If the connection closes before all bytes have come, the read throws end of file and
            // the run reports an error, not a speed from a partial transfer.
            received += co_await socket.async_read_some(asio::buffer(buffer), use_awaitable);
          }
          seconds = std::chrono::duration<double>(Clock::now() - started).count();
        } catch (const std::exception& e) {
          error = e.what();
        }
      },
      asio::detached);
  io.run();
  if (!error.empty()) {
    std::printf("{\"error\":\"%s\"}\n", error.c_str());
    return 1;
  }
  // Megabytes are decimal: 1,000,000,000 bytes in 2 seconds print as 500.0.
  std::printf("{\"bytes\":%llu,\"seconds\":%.4f,\"megabytes_per_second\":%.1f}\n",
              static_cast<unsigned long long>(bytes), seconds,
              static_cast<double>(bytes) / 1e6 / seconds);
  return 0;
}

int rate(const std::map<std::string, std::string>& flags) {
  const auto proxy = bench::parseProxy(flags.at("--proxy"));
  const auto target = endpointOf(flags.at("--target"));
  const int concurrency = std::stoi(flags.at("--concurrency"));
  const double duration = std::stod(flags.at("--seconds"));
  // More loops than workers would leave threads with nothing to do: 3 workers on an 8-core machine
  // get 3 loops.
  const unsigned threads = std::min<unsigned>(threadCount(), static_cast<unsigned>(concurrency));
  Loops loops(threads);
  std::mutex lock;
  std::vector<std::uint32_t> latencies;  // microseconds
  std::atomic<std::uint64_t> errors{0};
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(duration));
  for (int worker = 0; worker < concurrency; ++worker) {
    auto& loop = loops.at(static_cast<std::size_t>(worker));
    asio::co_spawn(
        loop,
        [&]() -> awaitable<void> {
          // Each worker collects its own samples and merges them once at the end, so the lock
          // isn't contended while latencies are being measured.
          std::vector<std::uint32_t> mine;
          char answer[64];
          // The deadline is checked only between requests, so one already under way runs to its
          // end. For that reason the rate is computed from the measured time, not from --seconds.
          while (Clock::now() < deadline) {
            const auto started = Clock::now();
            bool failed = false;
            try {
              tcp::socket socket = co_await bench::dialThrough(proxy, target);
              // The length 3 leaves out the literal's terminating zero, which would otherwise be
              // sent as part of the stream. The requested 64 bytes match the size of `answer`,
              // which is how many bytes the read below waits for.
              co_await asio::async_write(socket, asio::buffer("64\n", 3), use_awaitable);
              co_await asio::async_read(socket, asio::buffer(answer), use_awaitable);
              // A sample covers the whole life of a short connection up to the answer: TCP
              // connect, proxy handshake, request and reply.
              mine.push_back(static_cast<std::uint32_t>(
                  std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started)
                      .count()));
            } catch (const std::exception&) {
              failed = true;
            }
            // C++ doesn't allow co_await inside a catch handler, so the handler sets a flag and
            // the wait happens here. The 10 ms pause keeps a worker from spinning when dials fail
            // at once.
            if (failed) {
              ++errors;
              asio::steady_timer pause(co_await asio::this_coro::executor,
                                       std::chrono::milliseconds(10));
              co_await pause.async_wait(use_awaitable);
            }
          }
          std::lock_guard guard(lock);
          latencies.insert(latencies.end(), mine.begin(), mine.end());
        },
        asio::detached);
  }
  const auto started = Clock::now();
  loops.run();
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  std::sort(latencies.begin(), latencies.end());
  // Needs the samples sorted. The index is the share of the count, rounded down and kept inside
  // the vector: with 150 samples, p50 reads index 75 and p99 index 148 (from 148.5). With no
  // samples it gives 0.
  auto percentile = [&](double p) -> double {
    if (latencies.empty()) return 0;
    return latencies[std::min(latencies.size() - 1,
                              static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
  };
  std::printf(
      "{\"requests\":%zu,\"connections_per_second\":%.0f,\"p50_us\":%.0f,\"p99_us\":%.0f,"
      "\"errors\":%llu}\n",
      latencies.size(), static_cast<double>(latencies.size()) / elapsed, percentile(0.5),
      percentile(0.99), static_cast<unsigned long long>(errors.load()));
  return 0;
}

// A proxy at its connection limit may accept and then never answer; an idle
// run counts such a dial as an error instead of waiting for it forever.
awaitable<tcp::socket> dialWithin(const bench::ProxySpec& proxy, const tcp::endpoint& target,
                                  std::chrono::seconds limit) {
  using namespace asio::experimental::awaitable_operators;
  // The time limit starts running here; the dial itself starts only when the combined awaitable is
  // awaited below.
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto dial = bench::dialThrough(proxy, target);
  auto expiry = timer.async_wait(asio::use_awaitable);
  // The || operator runs both and cancels the other once one succeeds. The variant's index tells
  // which: 0 holds the connected socket, 1 means the timer expired.
  auto outcome = co_await (std::move(dial) || std::move(expiry));
  if (outcome.index() == 1) throw std::runtime_error("dial timed out");
  co_return std::move(std::get<0>(outcome));
}

int idle(const std::map<std::string, std::string>& flags) {
  const auto proxy = bench::parseProxy(flags.at("--proxy"));
  const auto target = endpointOf(flags.at("--target"));
  const int count = std::stoi(flags.at("--count"));
  const double hold = std::stod(flags.at("--hold-seconds"));
  Loops loops(threadCount(), true);
  // `started` hands out tickets, while the other two count outcomes; each ticket below `count`
  // ends in exactly one of them, which is what the wait loop below relies on.
  std::atomic<int> established{0}, failed{0}, started{0};
  std::mutex lock;
  std::vector<std::shared_ptr<tcp::socket>> open;
  // Caps the dials under way at once, so a large --count is opened in a rolling window and not as
  // a single burst.
  constexpr int kInFlight = 256;
  for (int lane = 0; lane < kInFlight; ++lane) {
    asio::co_spawn(
        loops.at(static_cast<std::size_t>(lane)),
        [&]() -> awaitable<void> {
          // The atomic post-increment gives every dial to one lane: with a count of 3, tickets 0,
          // 1 and 2 dial, and lanes drawing 3 or more finish.
          while (started++ < count) {
            try {
              auto dialled = co_await dialWithin(proxy, target, std::chrono::seconds(10));
              auto socket = std::make_shared<tcp::socket>(std::move(dialled));
              // The lanes run on several threads, so the shared vector needs the lock. It is taken
              // after the last co_await of the block, so no lane is suspended while holding it.
              // Storing the socket keeps the connection open for the hold period.
              std::lock_guard guard(lock);
              open.push_back(std::move(socket));
              ++established;
            } catch (const std::exception&) {
              ++failed;
            }
          }
        },
        asio::detached);
  }
  // The loops run on a thread of their own so that this one can poll the counters and time the
  // hold.
  std::thread runner([&] { loops.run(); });
  while (established + failed < count) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::printf("{\"established\":%d,\"errors\":%d}\n", established.load(), failed.load());
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(hold));
  // The guards keep run() from returning by itself, so stop() must come before join(). `open` was
  // declared after `loops`, so the sockets are destroyed while their contexts still exist.
  loops.stop();
  runner.join();
  return 0;
}

// Keeps N connections busy for a while: each asks for a few KiB, pauses, asks
// again, and reconnects after a few exchanges; prints a JSON line every 5 s.
int soak(const std::map<std::string, std::string>& flags) {
  std::vector<bench::ProxySpec> proxies;
  for (const auto& spec : splitList(flags.at("--proxy")))
    proxies.push_back(bench::parseProxy(spec));
  // Connections spread over several target addresses, so that the rig's own
  // connects do not run out of local ports towards one address.
  std::vector<tcp::endpoint> targets;
  for (const auto& address : splitList(flags.at("--target")))
    targets.push_back(endpointOf(address));
  const int connections = std::stoi(flags.at("--connections"));
  const double duration = std::stod(flags.at("--seconds"));
  Loops loops(threadCount());
  std::atomic<std::uint64_t> exchanges{0}, errors{0}, reconnects{0};
  std::atomic<int> open{0};
  std::mutex failuresLock;
  std::map<std::string, std::uint64_t> failures;  // what went wrong, and how often
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(duration));
  for (int i = 0; i < connections; ++i) {
    const auto& proxy = proxies[static_cast<std::size_t>(i) % proxies.size()];
    // Dividing by the number of proxies moves to the next target only after each proxy has had the
    // current one, so all pairs occur given enough connections. With 2 proxies and 3 targets,
    // connections 0 to 3 get (0,0), (1,0), (0,1) and (1,1).
    const auto& target = targets[static_cast<std::size_t>(i / proxies.size()) % targets.size()];
    asio::co_spawn(
        loops.at(static_cast<std::size_t>(i)),
        [&, i]() -> awaitable<void> {
          // Seeding with the connection's number gives each one its own sequence, the same in
          // every run. `i` is captured by value because the loop has moved on by the time the
          // coroutine runs.
          std::mt19937 random(static_cast<unsigned>(i));
          std::vector<char> buffer(4096);
          asio::steady_timer pause(co_await asio::this_coro::executor);
          // Spread the first connects over the first seconds.
          pause.expires_after(std::chrono::milliseconds(random() % 3000));
          // as_tuple returns the error code as a value, so the wait doesn't throw; this one lies
          // outside the try block.
          co_await pause.async_wait(asio::as_tuple(use_awaitable));
          while (Clock::now() < deadline) {
            bool failed = false;
            // Set just before `open` is raised, so the failure path knows whether to lower it
            // again and whether to label the failure "connect" or "exchange".
            bool connected = false;
            std::string failure;
            try {
              tcp::socket socket = co_await bench::dialThrough(proxy, target);
              connected = true;
              ++open;
              ++reconnects;
              for (int round = 0; round < 20 && Clock::now() < deadline; ++round) {
                // Gives 512 to 4095 bytes, which stays within the 4096-byte buffer; raising the
                // range means raising the buffer too.
                const std::size_t size = 512 + random() % 3584;
                const std::string request = std::to_string(size) + "\n";
                co_await asio::async_write(socket, asio::buffer(request), use_awaitable);
                co_await asio::async_read(socket, asio::buffer(buffer.data(), size), use_awaitable);
                ++exchanges;
                // Pauses 200 to 999 ms between exchanges, so the connections don't fall into step
                // with one another.
                pause.expires_after(std::chrono::milliseconds(200 + random() % 800));
                co_await pause.async_wait(asio::as_tuple(use_awaitable));
              }
              --open;
            } catch (const std::exception& e) {
              failed = true;
              failure = (connected ? "exchange: " : "connect: ") + std::string(e.what());
            }
            if (failed) {
              if (connected) --open;
              ++errors;
              {
                // The inner braces release the lock before the pause below; holding a mutex across
                // a co_await would block other loops' threads.
                std::lock_guard guard(failuresLock);
                ++failures[failure];
              }
              pause.expires_after(std::chrono::milliseconds(100));
              co_await pause.async_wait(asio::as_tuple(use_awaitable));
            }
          }
        },
        asio::detached);
  }
  std::atomic<bool> done{false};
  std::thread reporter([&] {
    while (!done) {
      // Sleeping in 50 steps of 100 ms makes up the 5 seconds while letting the thread notice
      // `done` within about a tenth of a second.
      for (int i = 0; i < 50 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::printf("{\"t\":%.0f,\"exchanges\":%llu,\"connects\":%llu,\"errors\":%llu,\"open\":%d}\n",
                  std::chrono::duration<double>(Clock::now() - started).count(),
                  static_cast<unsigned long long>(exchanges.load()),
                  static_cast<unsigned long long>(reconnects.load()),
                  static_cast<unsigned long long>(errors.load()), open.load());
      std::fflush(stdout);
    }
  });
  loops.run();
  // Set only after all loops have returned. Joining the reporter next keeps its last line ahead of
  // the final one, and with the loop threads gone `failures` can be read without its lock.
  done = true;
  reporter.join();
  std::string seen;
  for (const auto& [what, count] : failures) {
    std::string quoted;
    // Makes the message fit inside a JSON string: quotes and backslashes get a backslash, control
    // characters are dropped. The unsigned cast keeps bytes from 0x80 up, which would be negative
    // where char is signed.
    for (char c : what) {
      if (c == '"' || c == '\\') quoted += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) quoted += c;
    }
    seen += (seen.empty() ? "\"" : ",\"") + quoted + "\":" + std::to_string(count);
  }
  std::printf(
      "{\"final\":true,\"exchanges\":%llu,\"connects\":%llu,\"errors\":%llu,\"errors_seen\":{%s}}"
      "\n",
      static_cast<unsigned long long>(exchanges.load()),
      static_cast<unsigned long long>(reconnects.load()),
      static_cast<unsigned long long>(errors.load()), seen.c_str());
  return 0;
}

// One charge as the engine makes it: the gateway's SOCKS variant (version
// byte 9, methods 0 and 2), the user name and password, a CONNECT to the
// IP-information host's port 80, then close. Throws on failure.
awaitable<void> chargeOnce(const tcp::endpoint& gateway, const std::string& user,
                           const std::string& password, const std::string& host) {
  constexpr char kVersion = 9;
  tcp::socket socket(co_await asio::this_coro::executor);
  co_await socket.async_connect(gateway, use_awaitable);
  socket.set_option(tcp::no_delay(true));
  const char greeting[] = {kVersion, 2, 0, 2};
  co_await asio::async_write(socket, asio::buffer(greeting), use_awaitable);
  unsigned char choice[2];
  co_await asio::async_read(socket, asio::buffer(choice), use_awaitable);
  if (choice[1] == 2) {
    // The login is a version byte 1, then the user name and the password, each preceded by its
    // length in one byte, so each can be at most 255 bytes long.
    std::string login(1, '\x01');
    login += static_cast<char>(user.size());
    login += user;
    login += static_cast<char>(password.size());
    login += password;
    co_await asio::async_write(socket, asio::buffer(login), use_awaitable);
    unsigned char status[2];
    co_await asio::async_read(socket, asio::buffer(status), use_awaitable);
    if (status[1] != 0) throw std::runtime_error("login refused");
  }
  // The braces build the string from single characters, zero byte included. After the version come
  // command 1 (connect), a reserved zero, address type 3 (a host name) and the name's length; the
  // gateway thus receives the name unresolved.
  std::string request{kVersion, 1, 0, 3, static_cast<char>(host.size())};
  request += host;
  // The port goes high byte first, so 80 is a zero and then 80. Appending a char keeps the zero,
  // where appending a string literal would add nothing.
  request += '\0';
  request += static_cast<char>(80);
  co_await asio::async_write(socket, asio::buffer(request), use_awaitable);
  unsigned char head[4];
  co_await asio::async_read(socket, asio::buffer(head), use_awaitable);
  if (head[1] != 0) throw std::runtime_error("request refused");
  // What follows the four-byte head depends on the address type: 4 or 16 address bytes plus 2 for
  // the port. A type 3 address brings its own length byte, so a name of 11 characters leaves 13
  // bytes to read.
  std::size_t rest = head[3] == 1 ? 4 + 2 : head[3] == 4 ? 16 + 2 : 0;
  if (head[3] == 3) {
    unsigned char length = 0;
    co_await asio::async_read(socket, asio::buffer(&length, 1), use_awaitable);
    rest = length + 2u;
  }
  std::vector<char> bound(rest);
  // Reading the reply to its end makes the timed charge include the gateway's complete answer; the
  // socket closes when the coroutine returns.
  co_await asio::async_read(socket, asio::buffer(bound), use_awaitable);
}

// The charge dial that a binding awaits, made N times one after the other:
// what the engine's share of a single binding spends waiting for the gateway.
int charge(const std::map<std::string, std::string>& flags) {
  const auto gateway = endpointOf(flags.at("--gateway"));
  const std::string user = flags.at("--user");
  const std::string password = flags.at("--password");
  const std::string host = flags.at("--host");
  const int count = std::stoi(flags.at("--count"));
  asio::io_context io;
  std::vector<std::uint32_t> times;  // microseconds
  int errors = 0;
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        // Each dial is awaited before the next begins, so the times contain no queueing behind
        // other dials of this run. Failed dials are counted but add no sample.
        for (int i = 0; i < count; ++i) {
          const auto started = Clock::now();
          try {
            co_await chargeOnce(gateway, user, password, host);
            times.push_back(static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started)
                    .count()));
          } catch (const std::exception&) {
            ++errors;
          }
        }
      },
      asio::detached);
  io.run();
  std::sort(times.begin(), times.end());
  double total = 0;
  for (auto t : times) total += t;
  // "dials" counts successes only. The empty checks avoid a division by zero and an out-of-range
  // read when every dial failed. For an even count the median is the upper middle value: of 4
  // sorted times, index 2.
  std::printf("{\"dials\":%zu,\"mean_us\":%.0f,\"p50_us\":%u,\"errors\":%d}\n", times.size(),
              times.empty() ? 0.0 : total / static_cast<double>(times.size()),
              times.empty() ? 0u : times[times.size() / 2], errors);
  return 0;
}

}  // namespace

// Exit code 2 means the command line named no known mode; 1 means the mode failed, which includes
// a missing or malformed flag, as those throw and are caught here.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: relay_loadgen serve|throughput|rate|idle|soak|charge --flag value ...\n";
    return 2;
  }
  const std::string mode = argv[1];
  const auto flags = parseFlags(argc, argv, 2);
  try {
    if (mode == "serve") return serve(flags);
    if (mode == "throughput") return throughput(flags);
    if (mode == "rate") return rate(flags);
    if (mode == "idle") return idle(flags);
    if (mode == "soak") return soak(flags);
    if (mode == "charge") return charge(flags);
  } catch (const std::exception& e) {
    std::cerr << "relay_loadgen: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "unknown mode " << mode << "\n";
  return 2;
}
