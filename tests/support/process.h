#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kiv::test {

// Result of running a program to its end.
struct ProcessResult {
  int exitCode = -1;  // -1 when it was killed or timed out
  std::string out;    // standard output
  std::string err;    // standard error
  bool timedOut = false;
};

// Runs argv[0] (searched in PATH) with the arguments, no shell, feeding
// `input` to its standard input; kills it after `timeout`.
ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::string& input = {},
                         const std::vector<std::string>& extraEnv = {});

// A program running in the background; its output is collected into files so
// that tests can look at it while it runs. Killed and reaped on destruction.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Writes to the child's standard input.
  void write(const std::string& text);
  // Closes the child's standard input.
  void closeInput();
  std::string out() const;
  std::string err() const;
  // Waits for the exit; returns the exit status, or -1 after the timeout.
  int wait(std::chrono::milliseconds timeout);
  bool running();
  void kill(int signal = 9);

 private:
  pid_t pid_ = -1;
  int inputFd_ = -1;
  std::string outPath_;
  std::string errPath_;
  int status_ = -1;
  bool reaped_ = false;
};

// Polls `condition` every 10 ms until it holds or the timeout passes.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Full path of a program built by this project (build/bin/NAME).
std::string binPath(const std::string& name);

// Number of open file descriptors of this process.
int openDescriptorCount();
// The same of another process of this user's; 0 when it has ended.
int openDescriptorCount(pid_t pid);

}  // namespace kiv::test
