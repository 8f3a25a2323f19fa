#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace kiv::standin {

class StandinControls;
class UserLists;

// What the stand-in remembers from one run to the next, as a provider would: each
// account's balances, today list and favourites, and the next line number (so that no
// line of an earlier run is handed out again). Kept as "state.json" in a folder; without
// a folder nothing is kept. Thread-safe.
//
//   StateFile state("build/standin-run");
//   state.load(lists, controls);   // at start
//   state.save(lists, controls);   // after every change, and at the end
class StateFile {
 public:
  static constexpr const char* kFileName = "state.json";

  explicit StateFile(std::string folder);

  bool keepsState() const { return !folder_.empty(); }
  std::filesystem::path path() const { return folder_ / kFileName; }

  // Puts the kept state into the lists and controls. No file: nothing to put. A file that
  // can't be read is moved aside (".unreadable" appended) and the run starts afresh; the
  // reason goes to standard error.
  void load(UserLists& lists, StandinControls& controls);
  // Writes the state whole (to a new file that then takes the old one's place). A failure
  // goes to standard error; the run goes on.
  void save(const UserLists& lists, const StandinControls& controls);

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
};

}  // namespace kiv::standin
