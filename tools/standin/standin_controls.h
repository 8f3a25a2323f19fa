#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin_types.h"

namespace kiv::standin {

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

  void setIpBalance(std::int64_t balance);
  std::int64_t ipBalance() const;
  // Adds `delta` IPs (a redeemed CD key, a returned IP) and gives the new balance.
  std::int64_t addIpBalance(std::int64_t delta);
  // The traffic balance answered by get_flow_balance and the sign-in.
  void setFlowBalance(std::int64_t balance);
  std::int64_t flowBalance() const;

  void recordLogin(UpstreamLogin login);
  std::vector<UpstreamLogin> upstreamLogins() const;
  // The user names alone, in the order they arrived.
  std::vector<std::string> upstreamUserNames() const;
  void clearUpstreamLogins();

  // Reserves `count` consecutive line numbers; serials and fake addresses are made from
  // them, so they never repeat within one run.
  std::uint64_t reserveLineNumbers(std::uint64_t count);

 private:
  mutable std::mutex mutex_;
  std::vector<Account> accounts_;
  std::map<std::size_t, GatewayFaultSetting> gatewayFaults_;
  bool allowUnauthenticated_ = false;
  std::vector<GatewayEntry> gatewayEntries_;
  GatewayListFault gatewayListFault_ = GatewayListFault::None;
  LineListSettings lineList_;
  LinePatches linePatches_;
  std::int64_t ipBalance_ = 1000;
  std::int64_t flowBalance_ = 50;
  std::vector<UpstreamLogin> logins_;
  std::atomic<std::uint64_t> nextLine_{1};
};

}  // namespace kiv::standin
