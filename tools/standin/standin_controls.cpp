/*
 * Keeps the accounts, settings and balances that services read while tests or the admin route
 * change them. One mutex guards the plain members, and each public method that uses them takes it
 * once for its whole body; only the line counter is an atomic outside the lock. The mutex is not
 * recursive, so no locking method here calls another: shared work goes through balancesOfLocked().
 * Balances are sparse: a user without an entry reads the defaults, and the first write makes the
 * entry.
 */
#include "standin_controls.h"

#include "gateway_user.h"

namespace kiv::standin {

// Balances are left alone: they are kept by user name, so a name that is still in the new list, or
// comes back later, has its old balance.
void StandinControls::setAccounts(std::vector<Account> accounts) {
  std::lock_guard lock(mutex_);
  accounts_ = std::move(accounts);
}

void StandinControls::addAccount(Account account) {
  std::lock_guard lock(mutex_);
  accounts_.push_back(std::move(account));
}

bool StandinControls::addAccountIfNew(Account account) {
  // Search and insertion share one lock, so two calls at once with the same user name can't both
  // find it free.
  std::lock_guard lock(mutex_);
  for (const auto& known : accounts_) {
    if (known.user == account.user) return false;
  }
  accounts_.push_back(std::move(account));
  return true;
}

std::vector<Account> StandinControls::accounts() const {
  std::lock_guard lock(mutex_);
  return accounts_;
}

bool StandinControls::acceptsPlainLogin(std::string_view user, std::string_view password) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_) {
    if (account.user == user && account.password == password) return true;
  }
  return false;
}

bool StandinControls::acceptsGatewayLogin(std::string_view upstreamUser,
                                          std::string_view password) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_) {
    if (account.password == password && gatewayUserBelongsTo(upstreamUser, account.user)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> StandinControls::gatewayAccountOf(std::string_view upstreamUser) const {
  std::lock_guard lock(mutex_);
  std::optional<std::string> found;
  for (const auto& account : accounts_) {
    if (!gatewayUserBelongsTo(upstreamUser, account.user)) continue;
    // The strict comparison keeps the longest name, and the earlier account on a tie. A name that
    // fits both "bob" and "bob-1" goes to "bob-1", 5 characters against 3, whatever the order of
    // the list.
    if (!found || account.user.size() > found->size()) found = account.user;
  }
  return found;
}

bool StandinControls::identityVerified(std::string_view user) const {
  std::lock_guard lock(mutex_);
  for (const auto& account : accounts_) {
    if (account.user == user) return account.identityVerified;
  }
  return false;
}

void StandinControls::setIdentityVerified(std::string_view user, bool verified) {
  std::lock_guard lock(mutex_);
  for (auto& account : accounts_) {
    if (account.user == user) account.identityVerified = verified;
  }
}

void StandinControls::setGatewayFault(GatewayFaultSetting fault, std::size_t gateway) {
  std::lock_guard lock(mutex_);
  gatewayFaults_[gateway] = fault;
}

GatewayFaultSetting StandinControls::gatewayFault(std::size_t gateway) const {
  std::lock_guard lock(mutex_);
  const auto found = gatewayFaults_.find(gateway);
  return found == gatewayFaults_.end() ? GatewayFaultSetting{} : found->second;
}

void StandinControls::clearGatewayFaults() {
  std::lock_guard lock(mutex_);
  gatewayFaults_.clear();
}

void StandinControls::setAllowUnauthenticated(bool allow) {
  std::lock_guard lock(mutex_);
  allowUnauthenticated_ = allow;
}

bool StandinControls::allowUnauthenticated() const {
  std::lock_guard lock(mutex_);
  return allowUnauthenticated_;
}

void StandinControls::setGatewayEntries(std::vector<GatewayEntry> entries) {
  std::lock_guard lock(mutex_);
  gatewayEntries_ = std::move(entries);
}

std::vector<GatewayEntry> StandinControls::gatewayEntries() const {
  std::lock_guard lock(mutex_);
  return gatewayEntries_;
}

void StandinControls::setGatewayListFault(GatewayListFault fault) {
  std::lock_guard lock(mutex_);
  gatewayListFault_ = fault;
}

GatewayListFault StandinControls::gatewayListFault() const {
  std::lock_guard lock(mutex_);
  return gatewayListFault_;
}

void StandinControls::setLineListSettings(LineListSettings settings) {
  std::lock_guard lock(mutex_);
  lineList_ = settings;
}

LineListSettings StandinControls::lineListSettings() const {
  std::lock_guard lock(mutex_);
  return lineList_;
}

void StandinControls::setLinePatches(LinePatches patches) {
  std::lock_guard lock(mutex_);
  linePatches_ = std::move(patches);
}

LinePatches StandinControls::linePatches() const {
  std::lock_guard lock(mutex_);
  return linePatches_;
}

void StandinControls::setIpBalance(std::int64_t balance) {
  std::lock_guard lock(mutex_);
  defaultBalances_.ip = balance;
  // Stored entries don't follow the default, so each is overwritten too. With alice stored at 990
  // and a default of 1000, setIpBalance(5) gives alice 5, and everyone else reads 5 through the
  // default.
  for (auto& [user, balances] : balances_) balances.ip = balance;
}

std::int64_t StandinControls::ipBalance() const {
  std::lock_guard lock(mutex_);
  return defaultBalances_.ip;
}

std::int64_t StandinControls::ipBalance(std::string_view user) const {
  std::lock_guard lock(mutex_);
  const auto found = balances_.find(user);
  return found == balances_.end() ? defaultBalances_.ip : found->second.ip;
}

void StandinControls::setIpBalance(std::string_view user, std::int64_t balance) {
  std::lock_guard lock(mutex_);
  balancesOfLocked(user).ip = balance;
}

std::int64_t StandinControls::addIpBalance(std::string_view user, std::int64_t delta) {
  std::lock_guard lock(mutex_);
  auto& balances = balancesOfLocked(user);
  balances.ip += delta;
  return balances.ip;
}

bool StandinControls::takeIp(std::string_view user) {
  std::lock_guard lock(mutex_);
  auto& balances = balancesOfLocked(user);
  // Test and decrement happen under one lock, so two extractions at once can't both take the last
  // IP: at 1, the first leaves 0 and returns true, the second returns false.
  if (balances.ip < 1) return false;
  --balances.ip;
  return true;
}

void StandinControls::setFlowBalance(std::int64_t balance) {
  std::lock_guard lock(mutex_);
  defaultBalances_.flow = balance;
  for (auto& [user, balances] : balances_) balances.flow = balance;
}

std::int64_t StandinControls::flowBalance() const {
  std::lock_guard lock(mutex_);
  return defaultBalances_.flow;
}

std::int64_t StandinControls::flowBalance(std::string_view user) const {
  std::lock_guard lock(mutex_);
  const auto found = balances_.find(user);
  return found == balances_.end() ? defaultBalances_.flow : found->second.flow;
}

std::map<std::string, Balances, std::less<>> StandinControls::balances() const {
  std::lock_guard lock(mutex_);
  return balances_;
}

void StandinControls::restoreBalances(std::map<std::string, Balances, std::less<>> balances) {
  std::lock_guard lock(mutex_);
  balances_ = std::move(balances);
}

Balances& StandinControls::balancesOfLocked(std::string_view user) {
  auto found = balances_.find(user);
  // The new entry copies both defaults as they are now, so a first change of the IPs stores a
  // traffic balance as well. The caller must hold mutex_ for as long as it uses the reference.
  if (found == balances_.end())
    found = balances_.emplace(std::string(user), defaultBalances_).first;
  return found->second;
}

void StandinControls::recordLogin(UpstreamLogin login) {
  std::lock_guard lock(mutex_);
  logins_.push_back(std::move(login));
}

std::vector<UpstreamLogin> StandinControls::upstreamLogins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

std::vector<std::string> StandinControls::upstreamUserNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(logins_.size());
  for (const auto& login : logins_) names.push_back(login.user);
  return names;
}

void StandinControls::clearUpstreamLogins() {
  std::lock_guard lock(mutex_);
  logins_.clear();
}

std::uint64_t StandinControls::reserveLineNumbers(std::uint64_t count) {
  // The caller owns the returned number and the count - 1 after it: from the start value 1, a call
  // for 3 returns 1 and reserves 1 to 3, and the next call returns 4. Relaxed order is enough, as
  // the addition is atomic and no other data is published through the counter.
  return nextLine_.fetch_add(count, std::memory_order_relaxed);
}

std::uint64_t StandinControls::nextLineNumber() const {
  return nextLine_.load(std::memory_order_relaxed);
}

void StandinControls::skipLineNumbersBelow(std::uint64_t next) {
  std::uint64_t current = nextLine_.load(std::memory_order_relaxed);
  // A failed exchange loads the counter's present value into `current`, so the loop ends once
  // another thread has reached `next`. The counter only rises here: 1 with a `next` of 41 becomes
  // 41, while 50 stays 50.
  while (current < next &&
         !nextLine_.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
  }
}

}  // namespace kiv::standin
