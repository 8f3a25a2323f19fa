#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "user_lists.h"

namespace kiv::standin {

class StandinControls;

// An account's day as the provider keeps it. The line list only hands lines out; a line
// becomes the account's when it is extracted, that is when the gateway charges it: it
// enters the today list with its bind time and takes one IP from the account's balance.
// A line already in today's list is not charged again (the engine charges every binding,
// a binding again after a restart included). Thread-safe.
//
//   day.handOut("alice", lines);                  // a line-list answer to alice
//   day.charge(upstreamUser);                     // the gateway's charge of one binding
class AccountDay {
 public:
  // Lines remembered per account, newest first; a charge of an older one is read from
  // its upstream user name.
  static constexpr std::size_t kRememberedLines = 4096;

  // UnknownLine: the user name does not name a line (no client IP in its place).
  enum class Charge { Extracted, AlreadyToday, NoBalance, UnknownAccount, UnknownLine };

  AccountDay(StandinControls& controls, UserLists& lists, std::string cipherKey);

  void handOut(const std::string& user, const nlohmann::ordered_json& lines);
  // The charge of the binding that the gateway user name describes.
  Charge charge(std::string_view upstreamUser);

  // Runs after every change of a today list or balance here.
  void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  TodayEntry lineOf(const std::string& user, std::string_view fields) const;

  StandinControls& controls_;
  UserLists& lists_;
  std::string cipherKey_;
  std::function<void()> changed_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<TodayEntry>> handedOut_;
};

// The line a gateway user name's session fields describe, as far as they tell it: country,
// city, serial, server, session id, IP time, state, client IP, then numbers, operator and
// pool tag, joined by "-" (serial and server may hold "-" themselves). The IP is the
// first dotted address followed by four whole numbers; a serial is found when the fields
// before the server are one, or take the stand-in's own "SN-NNNNNN" form. Empty fields
// when the name does not have that layout.
TodayEntry sessionFieldsLine(std::string_view fields);

}  // namespace kiv::standin
