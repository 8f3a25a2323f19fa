/*
 * Turns the accounts' balances and lists and the next line number into one JSON text and back.
 * save() writes what stateJson() gathers, and load() hands the parsed file to applyState(); one
 * mutex keeps the two from working on the file at once, and with an empty folder name both return
 * at once. load() has to run before the first save(), because a save replaces the file with
 * whatever memory holds then.
 */
#include "state_file.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "standin_controls.h"
#include "user_lists.h"

namespace kiv::standin {
namespace {

using KeptJson = nlohmann::ordered_json;

// applyState() takes this number alone, so raising it makes load() set existing files aside unless
// applyState() learns to read them too.
constexpr int kStateVersion = 1;

KeptJson keptEntryJson(const TodayEntry& entry) {
  return {{"serial", entry.serial},
          {"sn", entry.sn},
          {"server", entry.server},
          {"ip", entry.ip},
          {"country", entry.country},
          {"state", entry.state},
          {"city", entry.city},
          {"postal", entry.postal},
          {"isp", entry.isp},
          {"continent", entry.continent},
          {"region", entry.region},
          {"operator", entry.operatorName},
          {"pool_tag", entry.poolTag},
          {"session_id", entry.sessionId},
          {"bind_time", entry.bindTime},
          {"type", entry.type},
          {"online", entry.online}};
}

// at() throws for a missing key and get() for a value it can't convert, so one bad entry rejects
// the whole file. A field added here must also be written by keptEntryJson(), and files saved
// without it would be refused.
TodayEntry keptEntryOf(const KeptJson& json) {
  TodayEntry entry;
  entry.serial = json.at("serial").get<std::string>();
  entry.sn = json.at("sn").get<std::string>();
  entry.server = json.at("server").get<std::string>();
  entry.ip = json.at("ip").get<std::string>();
  entry.country = json.at("country").get<std::string>();
  entry.state = json.at("state").get<std::string>();
  entry.city = json.at("city").get<std::string>();
  entry.postal = json.at("postal").get<std::string>();
  entry.isp = json.at("isp").get<std::string>();
  entry.continent = json.at("continent").get<std::string>();
  entry.region = json.at("region").get<std::string>();
  entry.operatorName = json.at("operator").get<std::string>();
  entry.poolTag = json.at("pool_tag").get<std::string>();
  entry.sessionId = json.at("session_id").get<std::string>();
  entry.bindTime = json.at("bind_time").get<std::int64_t>();
  entry.type = json.at("type").get<int>();
  entry.online = json.at("online").get<bool>();
  return entry;
}

KeptJson stateJson(const UserLists& lists, const StandinControls& controls) {
  KeptJson accounts = KeptJson::object();
  for (const auto& [user, balances] : controls.balances()) {
    accounts[user]["ip_balance"] = balances.ip;
    accounts[user]["flow_balance"] = balances.flow;
  }
  for (const auto& [user, account] : lists.snapshot()) {
    KeptJson today = KeptJson::array();
    for (const auto& entry : account.today) today.push_back(keptEntryJson(entry));
    KeptJson favourites = KeptJson::array();
    for (const auto& favourite : account.favourites) {
      favourites.push_back({{"line", keptEntryJson(favourite.line)},
                            {"remark", favourite.remark},
                            {"collected_at", favourite.collectedAt}});
    }
    accounts[user]["today"] = std::move(today);
    accounts[user]["favourites"] = std::move(favourites);
  }
  return {{"version", kStateVersion},
          {"next_line", controls.nextLineNumber()},
          {"accounts", std::move(accounts)}};
}

// Throws for a state of another shape; nothing is changed then.
void applyState(const KeptJson& state, UserLists& lists, StandinControls& controls) {
  if (state.at("version").get<int>() != kStateVersion) {
    throw std::runtime_error("a state of another version");
  }
  std::map<std::string, AccountLists> kept;
  std::map<std::string, Balances, std::less<>> balances;
  for (const auto& [user, account] : state.at("accounts").items()) {
    // An account saved with lists alone gets no entry here and goes on reading the default
    // balances. With "ip_balance" there, "flow_balance" must be too, or at() throws.
    if (account.contains("ip_balance")) {
      balances[user] = {account.at("ip_balance").get<std::int64_t>(),
                        account.at("flow_balance").get<std::int64_t>()};
    }
    auto& lists = kept[user];
    for (const auto& entry : account.value("today", KeptJson::array())) {
      lists.today.push_back(keptEntryOf(entry));
    }
    for (const auto& favourite : account.value("favourites", KeptJson::array())) {
      lists.favourites.push_back({keptEntryOf(favourite.at("line")),
                                  favourite.at("remark").get<std::string>(),
                                  favourite.at("collected_at").get<std::int64_t>()});
    }
  }
  // Read before the first restore, since it may throw: only when the whole state has been parsed
  // do the three calls below put it in place. A saved 41 raises a fresh counter from 1 to 41, so
  // numbers 1 to 40 don't come again.
  const auto nextLine = state.at("next_line").get<std::uint64_t>();
  lists.restore(std::move(kept));
  controls.restoreBalances(std::move(balances));
  controls.skipLineNumbersBelow(nextLine);
}

}  // namespace

StateFile::StateFile(std::string folder) : folder_(std::move(folder)) {}

void StateFile::load(UserLists& lists, StandinControls& controls) {
  if (!keepsState()) return;
  std::lock_guard lock(mutex_);
  std::ifstream in(path());
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // Closed before parsing because the handler below renames the file, which Windows commonly
  // refuses while it is open.
  in.close();
  try {
    applyState(KeptJson::parse(text.str()), lists, controls);
  } catch (const std::exception& error) {
    auto aside = path();
    aside += ".unreadable";
    std::error_code ignored;
    std::filesystem::rename(path(), aside, ignored);
    std::cerr << "standin: the kept state " << path() << " can't be read (" << error.what()
              << "); it was moved to " << aside << " and this run starts afresh\n";
  }
}

void StateFile::save(const UserLists& lists, const StandinControls& controls) {
  if (!keepsState()) return;
  // The snapshot is taken under the lock, so a later change is never written over by an
  // earlier one.
  std::lock_guard lock(mutex_);
  const std::string text = stateJson(lists, controls).dump(1);
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  auto fresh = path();
  fresh += ".new";
  {
    std::ofstream out(fresh, std::ios::trunc);
    out << text << '\n';
    // The flush brings out write errors that would otherwise surface in the destructor, where
    // nobody sees them; the test also catches a folder or file that couldn't be made. Returning
    // here leaves the old state file as it was.
    if (!out.flush()) {
      std::cerr << "standin: the state can't be written to " << fresh << "\n";
      return;
    }
  }
  // The inner block has closed the stream by now. Both names are in one folder, so the new file
  // takes the old one's place without a copy, and a run that ends earlier leaves the old state
  // whole.
  std::filesystem::rename(fresh, path(), error);
  if (error) std::cerr << "standin: the state can't be kept: " << error.message() << "\n";
}

}  // namespace kiv::standin
