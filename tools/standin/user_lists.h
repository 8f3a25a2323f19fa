#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::standin {

// The kinds of today entry, as the today-list request's "type" asks for them.
inline constexpr int kTodayPerIp = 0;
inline constexpr int kTodayTraffic = 3;

// How long a line stays in the account's today list after it was extracted.
inline constexpr std::int64_t kTodayLifetime = 86400;

// One line an account extracted: bound and charged through the gateway (by the user
// interface's binding or the engine's extraction link), or reported by the user interface
// after a binding in traffic billing.
struct TodayEntry {
  std::string serial;  // plain, e.g. "SN-000042"; what entries are matched by
  std::string sn;      // the serial enciphered, as the line list hands it out
  std::string server;  // plain
  std::string ip;
  std::string country;
  std::string state;
  std::string city;
  std::string postal;
  std::string isp;
  std::string continent;
  std::string region;  // the gateway region
  std::string operatorName;
  std::string poolTag;
  std::string sessionId;
  std::int64_t bindTime = 0;  // Unix seconds
  int type = kTodayPerIp;
  // A line goes offline when its exit stops answering; only such a line is refunded.
  bool online = true;
};

struct FavouriteEntry {
  TodayEntry line;
  std::string remark;
  std::int64_t collectedAt = 0;  // Unix seconds
};

enum class ListChange { Done, Missing, AlreadyThere };

// One account's lists as the state file keeps them.
struct AccountLists {
  std::vector<TodayEntry> today;  // newest first
  std::vector<FavouriteEntry> favourites;
};

// Each account's today list and favourites. A today entry stays until kTodayLifetime has
// passed since its bind time. Entries are matched by IP and, when one is given, by plain
// serial (an empty serial matches any). Thread-safe; the getters return copies.
class UserLists {
 public:
  // Today entries kept per account, beyond any day's use; the oldest go first.
  static constexpr std::size_t kTodayLimit = 10000;

  // Puts the entry first; an older entry of the same IP and type goes.
  void addToday(const std::string& user, TodayEntry entry);
  // The entries of the last kTodayLifetime seconds, newest first.
  std::vector<TodayEntry> today(const std::string& user) const;
  std::optional<TodayEntry> findToday(const std::string& user, std::string_view ip,
                                      std::string_view serial = {}) const;
  bool removeToday(const std::string& user, std::string_view ip, std::string_view serial);
  // Marks every today entry of the address online or offline; false when there is none.
  bool setTodayOnline(const std::string& user, std::string_view ip, bool online);

  ListChange addFavourite(const std::string& user, FavouriteEntry entry);
  ListChange removeFavourite(const std::string& user, std::string_view ip, std::string_view serial);
  ListChange setRemark(const std::string& user, std::string_view ip, std::string_view serial,
                       const std::string& remark);
  // In the order they were added.
  std::vector<FavouriteEntry> favourites(const std::string& user) const;

  void clear();

  // Every account's lists (today entries of the day only), and the lists put back.
  std::map<std::string, AccountLists> snapshot() const;
  void restore(std::map<std::string, AccountLists> lists);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<TodayEntry>> today_;
  std::map<std::string, std::vector<FavouriteEntry>> favourites_;
};

// The plain serial of a serial as a client sends it: enciphered or already plain.
std::string plainSerial(std::string_view serial, std::string_view cipherKey);

}  // namespace kiv::standin
