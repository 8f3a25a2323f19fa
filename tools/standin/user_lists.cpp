/*
 * Keeps each account's today entries and favourites in two maps under one mutex. Each UserLists
 * method locks that mutex, which isn't recursive, so none of them may call another; shared work
 * sits in the free helpers, which take no lock. Age is checked when today entries are read as well
 * as when one is added, so an expired entry may linger in the map but isn't handed out.
 */
#include "user_lists.h"

#include <algorithm>
#include <chrono>

#include "lib/tavrosk/tavrosk.h"

namespace kiv::standin {
namespace {

// Compares with the plain serial, so a caller holding an enciphered one has to pass it through
// plainSerial first.
bool sameLine(const TodayEntry& entry, std::string_view ip, std::string_view serial) {
  return entry.ip == ip && (serial.empty() || entry.serial == serial);
}

// Being a template, it gives a const iterator for the const lists of findToday and a plain one for
// addFavourite; no match gives end().
template <class Entries, class Match>
auto findIn(Entries& entries, Match match) {
  return std::find_if(entries.begin(), entries.end(), match);
}

std::int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An entry of the account's day: extracted less than kTodayLifetime ago.
bool ofToday(const TodayEntry& entry, std::int64_t now) {
  // An entry bound at 1000 still counts at 87399 (86399 seconds old) and no longer at 87400. A
  // bind time ahead of the clock gives a negative age and counts too.
  return now - entry.bindTime < kTodayLifetime;
}

void dropPastDays(std::vector<TodayEntry>& entries, std::int64_t now) {
  std::erase_if(entries, [now](const TodayEntry& entry) { return !ofToday(entry, now); });
}

}  // namespace

// An empty result from the decoder is taken to mean that the serial wasn't enciphered, and the
// input is returned unchanged.
std::string plainSerial(std::string_view serial, std::string_view cipherKey) {
  auto plain = tavrosk::TkDecode(serial, cipherKey);
  return plain.empty() ? std::string(serial) : plain;
}

void UserLists::addToday(const std::string& user, TodayEntry entry) {
  std::lock_guard lock(mutex_);
  auto& entries = today_[user];
  // Runs before the insert, which would otherwise lose the new entry too, and before the move,
  // because the match reads `entry`. The serial plays no part: a new serial on the same IP and
  // type replaces the old one.
  std::erase_if(
      entries, [&](const TodayEntry& old) { return old.ip == entry.ip && old.type == entry.type; });
  entries.insert(entries.begin(), std::move(entry));
  dropPastDays(entries, secondsNow());
  // New entries go in at the front, so cutting the tail drops those added longest ago.
  if (entries.size() > kTodayLimit) entries.resize(kTodayLimit);
}

std::vector<TodayEntry> UserLists::today(const std::string& user) const {
  std::lock_guard lock(mutex_);
  const auto found = today_.find(user);
  if (found == today_.end()) return {};
  std::vector<TodayEntry> entries = found->second;
  dropPastDays(entries, secondsNow());
  return entries;
}

std::optional<TodayEntry> UserLists::findToday(const std::string& user, std::string_view ip,
                                               std::string_view serial) const {
  std::lock_guard lock(mutex_);
  const auto found = today_.find(user);
  if (found == today_.end()) return std::nullopt;
  const auto now = secondsNow();
  // The age is part of the match, so an expired entry is passed over and the search goes on. The
  // first hit is the one added last.
  const auto entry = findIn(found->second, [&](const TodayEntry& e) {
    return sameLine(e, ip, serial) && ofToday(e, now);
  });
  if (entry == found->second.end()) return std::nullopt;
  return *entry;
}

// Removes all matches, whatever their type or age; false means that nothing matched.
bool UserLists::removeToday(const std::string& user, std::string_view ip, std::string_view serial) {
  std::lock_guard lock(mutex_);
  const auto found = today_.find(user);
  if (found == today_.end()) return false;
  return std::erase_if(found->second,
                       [&](const TodayEntry& e) { return sameLine(e, ip, serial); }) > 0;
}

bool UserLists::setTodayOnline(const std::string& user, std::string_view ip, bool online) {
  std::lock_guard lock(mutex_);
  bool found = false;
  // Goes through the whole list because one IP can have an entry of each type.
  for (auto& entry : today_[user]) {
    if (entry.ip != ip) continue;
    entry.online = online;
    found = true;
  }
  return found;
}

ListChange UserLists::addFavourite(const std::string& user, FavouriteEntry entry) {
  std::lock_guard lock(mutex_);
  auto& entries = favourites_[user];
  // A new favourite with an empty serial is matched by IP alone, so any favourite of that IP
  // blocks it. The older entry keeps its remark.
  const auto old = findIn(entries, [&](const FavouriteEntry& e) {
    return sameLine(e.line, entry.line.ip, entry.line.serial);
  });
  if (old != entries.end()) return ListChange::AlreadyThere;
  entries.push_back(std::move(entry));
  return ListChange::Done;
}

ListChange UserLists::removeFavourite(const std::string& user, std::string_view ip,
                                      std::string_view serial) {
  std::lock_guard lock(mutex_);
  const auto found = favourites_.find(user);
  if (found == favourites_.end()) return ListChange::Missing;
  const auto removed = std::erase_if(
      found->second, [&](const FavouriteEntry& e) { return sameLine(e.line, ip, serial); });
  return removed > 0 ? ListChange::Done : ListChange::Missing;
}

ListChange UserLists::setRemark(const std::string& user, std::string_view ip,
                                std::string_view serial, const std::string& remark) {
  std::lock_guard lock(mutex_);
  const auto found = favourites_.find(user);
  if (found == favourites_.end()) return ListChange::Missing;
  bool changed = false;
  for (auto& entry : found->second) {
    if (!sameLine(entry.line, ip, serial)) continue;
    // Writing the same remark again still counts as a change and answers Done.
    entry.remark = remark;
    changed = true;
  }
  return changed ? ListChange::Done : ListChange::Missing;
}

std::vector<FavouriteEntry> UserLists::favourites(const std::string& user) const {
  std::lock_guard lock(mutex_);
  const auto found = favourites_.find(user);
  return found == favourites_.end() ? std::vector<FavouriteEntry>{} : found->second;
}

void UserLists::clear() {
  std::lock_guard lock(mutex_);
  today_.clear();
  favourites_.clear();
}

// One lock and one `now` cover both maps, so all accounts are seen at the same moment. An account
// with favourites only gets an empty today list.
std::map<std::string, AccountLists> UserLists::snapshot() const {
  std::lock_guard lock(mutex_);
  const auto now = secondsNow();
  std::map<std::string, AccountLists> lists;
  for (const auto& [user, entries] : today_) {
    auto& today = lists[user].today;
    today = entries;
    dropPastDays(today, now);
  }
  for (const auto& [user, entries] : favourites_) lists[user].favourites = entries;
  return lists;
}

// Replaces everything instead of merging. Today entries are taken in the order given, which has to
// be newest first for the trimming in addToday to drop the right ones.
void UserLists::restore(std::map<std::string, AccountLists> lists) {
  std::lock_guard lock(mutex_);
  today_.clear();
  favourites_.clear();
  for (auto& [user, account] : lists) {
    if (!account.today.empty()) today_[user] = std::move(account.today);
    if (!account.favourites.empty()) favourites_[user] = std::move(account.favourites);
  }
}

}  // namespace kiv::standin
