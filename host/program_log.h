#pragma once

#include <QtGlobal>

#include <string>
#include <string_view>
#include <thread>

#include "host/log_file.h"

namespace kiv::host {

// Where the window program's lines go while it runs: every line to its log
// file in the user's state folder, and to the terminal only warnings and
// errors (every line with --verbose).
//
// The lines come from three writers that know nothing of each other: the
// user interface through Qt's messages, the host's own lines on standard
// output, and the linked engine, which writes its lines straight to
// standard output and standard error. Both are therefore turned into one
// pipe that a thread of its own reads: it writes each line to the file and,
// when the line is a warning or an error (or --verbose is given), to the
// terminal the program was started from. Qt's messages are written into the
// pipe with a mark of their level and the time; the engine's and the host's
// plain lines count as ordinary log lines.
//
// Lives from the profile's claim to the end of main; on its end the
// standard streams are the terminal's again.
class ProgramLog {
 public:
  // The bound of the log file (the previous one is kept beside it).
  static constexpr std::uint64_t kMaxBytes = 10u << 20;

  // $XDG_STATE_HOME/KIVProxy, or ~/.local/state/KIVProxy.
  static std::string defaultFolder();

  ProgramLog(const std::string& folder, bool verbose, std::uint64_t maxBytes = kMaxBytes);
  ~ProgramLog();
  ProgramLog(const ProgramLog&) = delete;
  ProgramLog& operator=(const ProgramLog&) = delete;

 private:
  void run();
  void take(std::string_view line);
  void toTerminal(std::string_view line);

  LogFile file_;
  bool verbose_;
  int savedOut_ = -1;
  int savedErr_ = -1;
  int readEnd_ = -1;
  int stop_ = -1;
  QtMessageHandler previous_ = nullptr;
  std::thread reader_;
};

}  // namespace kiv::host
