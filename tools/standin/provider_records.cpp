#include "provider_records.h"

#include <array>

#include "kiv/build_settings.h"
#include "lib/tavrosk/tavrosk.h"

namespace kiv::standin {
namespace {

// Seconds from purchase to expiry of the static IPs, by position in the list.
constexpr std::array<std::int64_t, 3> kStaticTerms{30 * 86400, 2 * 86400 + 12 * 3600, -86400};

std::string website(const std::string& path) { return std::string(build::kWebsiteUrl) + path; }

// Gives an empty text when the key is missing or holds something other than a string, so an
// incomplete line does not throw.
std::string textOf(const nlohmann::ordered_json& line, const char* key) {
  const auto found = line.find(key);
  return found != line.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::string emailOf(const std::string& user) {
  return user.find('@') != std::string::npos ? user : user + "@mail.kivproxy.example";
}

nlohmann::ordered_json loginModelJson(const LoginFacts& facts, std::string_view cipherKey) {
  const auto& user = facts.account.user;
  nlohmann::ordered_json info;
  info["areas"] = "US,CA,DE,GB,FR,SG,JP";
  info["email"] = emailOf(user);
  info["ip_nums"] = facts.ipBalance;
  info["level"] = 1;
  info["username"] = user;
  info["pwd"] = tavrosk::TkEncode(facts.account.password, cipherKey);
  // The fraction keeps this a floating-point number in the JSON text.
  info["total_money"] = 25.5;
  // Derived from the user name alone, so an account gets the same code at every sign-in and both
  // links below agree.
  const auto inviteCode = tavrosk::Md5(user).substr(0, 8);
  nlohmann::ordered_json login;
  login["info"] = std::move(info);
  login["inviter_url"] = website("/register?inviter=" + inviteCode);
  login["ip"] = facts.callerIp;
  login["pay_desk_url"] = website("/user/recharge");
  login["s"] = "0";
  login["session_id"] = facts.sessionId;
  login["referral_url"] = website("/user/referral?code=" + inviteCode);
  login["balance"] = facts.flowBalance;
  return login;
}

nlohmann::ordered_json todayItemJson(const TodayEntry& entry, const std::string& user) {
  nlohmann::ordered_json item;
  item["sn"] = entry.sn;
  item["server"] = entry.server;
  item["ip"] = entry.ip;
  // The bind time is written as a text, while "expire_time" below is a number.
  item["bind_time"] = std::to_string(entry.bindTime);
  item["country"] = entry.country;
  item["state"] = entry.state;
  item["city"] = entry.city;
  item["postal"] = entry.postal;
  item["username"] = user;
  item["name"] = entry.isp;
  item["continent"] = entry.continent;
  item["iso"] = entry.country;
  item["session_id"] = entry.sessionId;
  item["type"] = entry.type;
  // `online` is reported three ways, as a word here, as a boolean in "usable" and as "1" or "0" in
  // "online"; they have to agree.
  item["status"] = entry.online ? "Online" : "Offline";
  item["usable"] = entry.online;
  // The city comes before the state: "US", "TX" and "Houston" give "US-Houston-TX".
  item["area"] = entry.country + "-" + entry.city + "-" + entry.state;
  item["isp"] = entry.isp;
  item["online"] = entry.online ? "1" : "0";
  item["forward"] = "0";
  // The cast makes the library write a fraction: a sum of 1700000000 appears as 1700000000.0.
  item["expire_time"] = static_cast<double>(entry.bindTime + kTodayLifetime);
  item["server_region"] = entry.region;
  item["operator"] = entry.operatorName;
  item["pool_tag"] = entry.poolTag;
  return item;
}

// Unlike a today entry, a favourite has no online state of its own here, so "online" and "status"
// are constants and have to be changed together.
nlohmann::ordered_json favouriteItemJson(const FavouriteEntry& entry, const std::string& user) {
  const auto& line = entry.line;
  nlohmann::ordered_json item;
  item["sn"] = line.sn;
  item["server"] = line.server;
  item["ip"] = line.ip;
  item["ping"] = "";
  item["country"] = line.country;
  item["state"] = line.state;
  item["city"] = line.city;
  item["area"] = line.country + "-" + line.city + "-" + line.state;
  item["isp"] = line.isp;
  item["postal"] = line.postal;
  item["online"] = "1";
  item["forward"] = "0";
  item["remark"] = entry.remark;
  item["server_region"] = line.region;
  // Carries the moment the line was collected, under the key that holds the bind time in a today
  // item.
  item["bind_time"] = std::to_string(entry.collectedAt);
  item["username"] = user;
  item["name"] = line.isp;
  item["continent"] = line.continent;
  item["iso"] = line.country;
  item["server_ip"] = "";
  item["session_id"] = line.sessionId;
  item["type"] = line.type;
  item["status"] = "Online";
  item["operator"] = line.operatorName;
  item["pool_tag"] = line.poolTag;
  return item;
}

nlohmann::ordered_json staticLineJson(std::size_t index, const std::string& ip,
                                      std::int64_t purchasedAt) {
  static constexpr std::array<const char*, 3> kRegions{"US-TX", "DE-BE", "SG-SG"};
  nlohmann::ordered_json line;
  // `index` counts from 0, the ids from 1.
  line["id"] = static_cast<std::int64_t>(index + 1);
  line["isp"] = "Standin Static Fiber";
  line["ip"] = ip;
  line["region"] = kRegions[index % kRegions.size()];
  line["charge_type"] = "month";
  line["quantity"] = 1;
  // Both tables wrap around, so index 3 gets the region and term of index 0. Index 1 expires
  // 172800 + 43200 = 216000 seconds after the purchase, and index 2 a day before it, so it has
  // expired already at `purchasedAt`.
  line["expire_time"] = purchasedAt + kStaticTerms[index % kStaticTerms.size()];
  return line;
}

TodayEntry todayEntryFromLine(const nlohmann::ordered_json& line, std::string_view cipherKey,
                              std::int64_t now) {
  TodayEntry entry;
  entry.sn = textOf(line, "sn");
  // `sn` keeps the text as the line carries it, while `serial` and `server` hold what
  // plainSerial() makes of theirs with the key. The key therefore has to be the one the line was
  // written with.
  entry.serial = plainSerial(entry.sn, cipherKey);
  entry.server = plainSerial(textOf(line, "server"), cipherKey);
  entry.ip = textOf(line, "ip");
  entry.country = textOf(line, "country");
  entry.state = textOf(line, "state");
  entry.city = textOf(line, "city");
  entry.postal = textOf(line, "postal");
  entry.isp = textOf(line, "isp");
  entry.continent = textOf(line, "continent");
  entry.region = textOf(line, "server_region");
  entry.operatorName = textOf(line, "operator");
  entry.poolTag = textOf(line, "pool_tag");
  // The lifetime counts from here: todayItemJson() adds kTodayLifetime to this value. `sessionId`
  // and `online` are not set here and keep the values a new TodayEntry has.
  entry.bindTime = now;
  entry.type = kTodayPerIp;
  return entry;
}

}  // namespace kiv::standin
