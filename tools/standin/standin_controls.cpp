#include "standin_controls.h"

#include "gateway_user.h"

namespace kiv::standin {

void StandinControls::setAccounts(std::vector<Account> accounts) {
  std::lock_guard lock(mutex_);
  accounts_ = std::move(accounts);
}

void StandinControls::addAccount(Account account) {
  std::lock_guard lock(mutex_);
  accounts_.push_back(std::move(account));
}

bool StandinControls::addAccountIfNew(Account account) {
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
  ipBalance_ = balance;
}

std::int64_t StandinControls::ipBalance() const {
  std::lock_guard lock(mutex_);
  return ipBalance_;
}

std::int64_t StandinControls::addIpBalance(std::int64_t delta) {
  std::lock_guard lock(mutex_);
  ipBalance_ += delta;
  return ipBalance_;
}

void StandinControls::setFlowBalance(std::int64_t balance) {
  std::lock_guard lock(mutex_);
  flowBalance_ = balance;
}

std::int64_t StandinControls::flowBalance() const {
  std::lock_guard lock(mutex_);
  return flowBalance_;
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
  return nextLine_.fetch_add(count, std::memory_order_relaxed);
}

}  // namespace kiv::standin
