#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin_types.h"

namespace kiv::standin {

// One account's balances: IPs for per-IP billing, traffic for traffic billing.
struct Balances {
  std::int64_t ip = 0;
  std::int64_t flow = 0;
};

// Everything about the stand-in that may change while it runs: accounts, fault modes,
// gateway list, line-list settings, balances, and the user names the services received.
// Thread-safe; every getter returns a copy, so no lock is held while a caller awaits.
class StandinControls {
 public:
  void setAccounts(std::vector<Account> accounts);
  void addAccount(Account account);
  // Adds the account unless one with its user name exists; tells whether it did.
  bool addAccountIfNew(Account account);
  std::vector<Account> accounts() const;
  // The account user and password match exactly (version 5, static hosts, the line list).
  bool acceptsPlainLogin(std::string_view user, std::string_view password) const;
  // The user name has the gateway layout for a known account, and its password matches.
  bool acceptsGatewayLogin(std::string_view upstreamUser, std::string_view password) const;
  // The known account whose gateway user name this is (the longest that fits); none when
  // none does.
  std::optional<std::string> gatewayAccountOf(std::string_view upstreamUser) const;
  // Whether the account's identity counts as verified; false for an unknown user.
  bool identityVerified(std::string_view user) const;
  void setIdentityVerified(std::string_view user, bool verified);

  void setGatewayFault(GatewayFaultSetting fault, std::size_t gateway = 0);
  GatewayFaultSetting gatewayFault(std::size_t gateway = 0) const;
  void clearGatewayFaults();

  // Whether a version-5 client that offers no authentication is let in.
  void setAllowUnauthenticated(bool allow);
  bool allowUnauthenticated() const;

  void setGatewayEntries(std::vector<GatewayEntry> entries);
  std::vector<GatewayEntry> gatewayEntries() const;
  void setGatewayListFault(GatewayListFault fault);
  GatewayListFault gatewayListFault() const;

  void setLineListSettings(LineListSettings settings);
  LineListSettings lineListSettings() const;
  // What every line-list answer changes in its lines; none by default.
  void setLinePatches(LinePatches patches);
  LinePatches linePatches() const;

  // Each account has balances of its own; an account starts with the defaults. Setting a
  // balance without a user sets the default and every account's balance.
  void setIpBalance(std::int64_t balance);
  std::int64_t ipBalance() const;
  std::int64_t ipBalance(std::string_view user) const;
  void setIpBalance(std::string_view user, std::int64_t balance);
  // Adds `delta` IPs (a redeemed CD key, a returned IP) and gives the new balance.
  std::int64_t addIpBalance(std::string_view user, std::int64_t delta);
  // Takes one IP for an extraction; false, and nothing taken, when none is left.
  bool takeIp(std::string_view user);
  // The traffic balance answered by get_flow_balance and the sign-in.
  void setFlowBalance(std::int64_t balance);
  std::int64_t flowBalance() const;
  std::int64_t flowBalance(std::string_view user) const;
  // Every account's balances that differ from a new account's, and those put back.
  std::map<std::string, Balances, std::less<>> balances() const;
  void restoreBalances(std::map<std::string, Balances, std::less<>> balances);

  void recordLogin(UpstreamLogin login);
  std::vector<UpstreamLogin> upstreamLogins() const;
  // The user names alone, in the order they arrived.
  std::vector<std::string> upstreamUserNames() const;
  void clearUpstreamLogins();

  // Reserves `count` consecutive line numbers; serials and fake addresses are made from
  // them, so they never repeat within one run (nor across runs that keep their state).
  std::uint64_t reserveLineNumbers(std::uint64_t count);
  std::uint64_t nextLineNumber() const;
  // Numbers below `next` are not handed out again.
  void skipLineNumbersBelow(std::uint64_t next);

 private:
  // The account's balances, made from the defaults on first use; the lock is held.
  Balances& balancesOfLocked(std::string_view user);

  mutable std::mutex mutex_;
  std::vector<Account> accounts_;
  std::map<std::size_t, GatewayFaultSetting> gatewayFaults_;
  bool allowUnauthenticated_ = false;
  std::vector<GatewayEntry> gatewayEntries_;
  GatewayListFault gatewayListFault_ = GatewayListFault::None;
  LineListSettings lineList_;
  LinePatches linePatches_;
  Balances defaultBalances_{1000, 50};
  std::map<std::string, Balances, std::less<>> balances_;
  std::vector<UpstreamLogin> logins_;
  std::atomic<std::uint64_t> nextLine_{1};
};

}  // namespace kiv::standin
