#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "standin_types.h"
#include "user_lists.h"

// The provider's records as JSON, with the exact JSON types the user interface's readers
// demand: texts as strings, counts as integers, money and expiry times as numbers with a
// fraction.
namespace kiv::standin {

struct LoginFacts {
  Account account;
  std::string sessionId;
  std::int64_t ipBalance = 0;
  std::int64_t flowBalance = 0;
  std::string callerIp;
};

// The sign-in answer; "info"."pwd" is the password enciphered under `cipherKey`, as the
// provider delivers it.
nlohmann::ordered_json loginModelJson(const LoginFacts& facts, std::string_view cipherKey);
// The account's e-mail: its user name when that is an address.
std::string emailOf(const std::string& user);

nlohmann::ordered_json todayItemJson(const TodayEntry& entry, const std::string& user);
nlohmann::ordered_json favouriteItemJson(const FavouriteEntry& entry, const std::string& user);
// One static residential IP of the account, bought at `purchasedAt` (Unix seconds); `index`
// picks its region and its term, so that a list of three holds one IP a month ahead, one that
// runs out in a few days and one that ran out yesterday.
nlohmann::ordered_json staticLineJson(std::size_t index, const std::string& ip,
                                      std::int64_t purchasedAt);

// A line of the line-list answer as the today entry it becomes once handed out.
TodayEntry todayEntryFromLine(const nlohmann::ordered_json& line, std::string_view cipherKey,
                              std::int64_t now);

}  // namespace kiv::standin
