/*
 * Charges an account for the line named in a gateway user name, at most once while that line is in
 * the user's today list. handOut remembers the lines given to each user; charge parses the name,
 * completes the line from that memory or from its serial number, takes one IP from the balance and
 * adds the today entry. The remembered lines are shared between the two and guarded by the mutex.
 */
#include "account_day.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "gateway_user.h"
#include "lib/tavrosk/tavrosk.h"
#include "line_list.h"
#include "provider_envelope.h"
#include "provider_records.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

// The fields that follow the client IP up to the operator: type, flow limit, expiry time
// and bind type, all whole numbers.
constexpr std::size_t kNumbersAfterIp = 4;
// Country and city come first, then the serial.
constexpr std::size_t kFirstSerialField = 2;
// Session id, IP time and state stand between the server and the client IP.
constexpr std::size_t kFieldsBeforeIp = 3;
constexpr std::string_view kSerialPrefix = "SN";

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto dash = text.find('-', start);
    // When no dash is left, npos as the length takes the rest of the text. Empty fields are kept,
    // so "a--b" gives three fields and an empty text gives one.
    fields.emplace_back(text.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) return fields;
    start = dash + 1;
  }
}

bool isWholeNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A test of shape: exactly four parts of one to three digits, with no range check on their values.
bool isDottedAddress(std::string_view text) {
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!isWholeNumber(part) || part.size() > 3) return false;
    ++parts;
    if (dot == std::string_view::npos) return parts == 4;
    start = dot + 1;
  }
}

std::string joined(const std::vector<std::string>& fields, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i <= last && i < fields.size(); ++i) {
    if (i > first) text += '-';
    text += fields[i];
  }
  return text;
}

// The stand-in's own serials read "SN-" and a number; the number makes the line again.
std::optional<std::uint64_t> ownLineNumber(std::string_view serial) {
  // The shortest serial accepted is four characters, such as "SN-7"; "SN-" has no number.
  if (!serial.starts_with(kSerialPrefix) || serial.size() < kSerialPrefix.size() + 2 ||
      serial[kSerialPrefix.size()] != '-') {
    return std::nullopt;
  }
  const auto digits = serial.substr(kSerialPrefix.size() + 1);
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Trailing characters, as in "SN-12x", and numbers too large for 64 bits are both refused.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace

TodayEntry sessionFieldsLine(std::string_view text) {
  const auto fields = splitFields(text);
  TodayEntry line;
  // Country, city, one field each for serial and server, and three more before the IP: index 7 at
  // the earliest.
  std::size_t ip = kFirstSerialField + 2 + kFieldsBeforeIp;  // the earliest place it can take
  for (; ip + kNumbersAfterIp < fields.size(); ++ip) {
    if (!isDottedAddress(fields[ip])) continue;
    if (std::all_of(fields.begin() + ip + 1, fields.begin() + ip + 1 + kNumbersAfterIp,
                    [](const std::string& f) { return isWholeNumber(f); })) {
      break;
    }
  }
  // Without an anchor the line goes back empty, and charge reads the empty IP as an unknown line.
  if (ip + kNumbersAfterIp >= fields.size()) return line;
  line.ip = fields[ip];
  line.country = fields[0];
  line.city = fields[1];
  line.state = fields[ip - 1];
  line.sessionId = fields[ip - kFieldsBeforeIp];
  // Serial and server fill the fields between the city and the session id.
  const std::size_t lastMiddle = ip - kFieldsBeforeIp - 1;
  std::size_t lastSerial = kFirstSerialField;
  // "SN" and its number are joined only if a field is left over for the server.
  if (lastMiddle > kFirstSerialField + 1 && fields[kFirstSerialField] == kSerialPrefix &&
      isWholeNumber(fields[kFirstSerialField + 1])) {
    lastSerial = kFirstSerialField + 1;
  }
  line.serial = joined(fields, kFirstSerialField, lastSerial);
  line.server = joined(fields, lastSerial + 1, lastMiddle);
  const std::size_t afterNumbers = ip + kNumbersAfterIp + 1;
  // The last field is the pool tag and whatever lies before it is the operator; with fewer than
  // two fields left, both stay empty.
  if (afterNumbers + 1 < fields.size()) {
    line.operatorName = joined(fields, afterNumbers, fields.size() - 2);
    line.poolTag = fields.back();
  }
  return line;
}

AccountDay::AccountDay(StandinControls& controls, UserLists& lists, std::string cipherKey)
    : controls_(controls), lists_(lists), cipherKey_(std::move(cipherKey)) {}

void AccountDay::handOut(const std::string& user, const nlohmann::ordered_json& lines) {
  std::lock_guard lock(mutex_);
  auto& remembered = handedOut_[user];
  // Newest goes first, so the resize below drops the oldest lines and a search meets the latest
  // match first.
  for (const auto& line : lines) remembered.push_front(todayEntryFromLine(line, cipherKey_, 0));
  if (remembered.size() > kRememberedLines) remembered.resize(kRememberedLines);
}

// Reads the remembered lines without locking, so the caller must hold the mutex, as charge does.
TodayEntry AccountDay::lineOf(const std::string& user, std::string_view fields) const {
  const TodayEntry named = sessionFieldsLine(fields);
  TodayEntry line = named;
  const auto remembered = handedOut_.find(user);
  bool found = false;
  if (remembered != handedOut_.end()) {
    const auto match = std::find_if(
        remembered->second.begin(), remembered->second.end(), [&](const TodayEntry& entry) {
          // A name without a serial matches on the IP alone.
          return entry.ip == named.ip && (named.serial.empty() || entry.serial == named.serial);
        });
    if (match != remembered->second.end()) {
      line = *match;
      found = true;
    }
  }
  if (!found) {
    // A line of an earlier run: made again from its number when it is one of ours.
    const auto number = ownLineNumber(named.serial);
    if (number) {
      LineQuery query;
      query.country = named.country;
      query.state = named.state;
      query.city = named.city;
      const auto record = lineRecord(query, *number, cipherKey_);
      // The rebuilt line counts only if it has the IP the name gave; otherwise the parsed fields
      // stand.
      if (record.value("ip", "") == named.ip) line = todayEntryFromLine(record, cipherKey_, 0);
    }
  }
  if (line.sn.empty() && !line.serial.empty()) line.sn = tavrosk::TkEncode(line.serial, cipherKey_);
  // A remembered or rebuilt line does not carry this connection's session id, so the one in the
  // name replaces it.
  line.sessionId = named.sessionId;
  return line;
}

AccountDay::Charge AccountDay::charge(std::string_view upstreamUser) {
  const auto user = controls_.gatewayAccountOf(upstreamUser);
  if (!user) return Charge::UnknownAccount;
  // Cuts off the account, the separator after it and the suffix. The subtraction is unsigned and
  // relies on gatewayAccountOf accepting only names that contain all three.
  const auto fields = upstreamUser.substr(
      user->size() + 1, upstreamUser.size() - user->size() - 1 - kGatewayUserSuffix.size());
  {
    // One lock covers lookup, payment and entry, so two simultaneous connections on the same line
    // cannot both pay.
    std::lock_guard lock(mutex_);
    TodayEntry line = lineOf(*user, fields);
    if (line.ip.empty()) return Charge::UnknownLine;
    if (lists_.findToday(*user, line.ip, line.serial)) return Charge::AlreadyToday;
    // Taking an IP changes the balance, so it follows the checks that can still turn the request
    // away or find it already paid.
    if (!controls_.takeIp(*user)) return Charge::NoBalance;
    line.bindTime = unixNow();
    line.type = kTodayPerIp;
    line.online = true;
    lists_.addToday(*user, std::move(line));
  }
  // Called after the lock is released, so the callback may use this object again without blocking
  // on the mutex.
  if (changed_) changed_();
  return Charge::Extracted;
}

}  // namespace kiv::standin
