/*
 * Assigns test values straight to private fields of the controller parts, bypassing the parts' own
 * methods and whatever those would set off. The part headers are included here because assigning
 * needs the complete types, which part_probe.h only forward-declares.
 */
#include "part_probe.h"

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/controller/today_list_part.h"

namespace kiv::ui {

// Changes the flag alone; loginModel_ keeps its old value, so a case that also needs account data
// calls showAccount too.
void PartProbe::markSignedIn(AccountPart& part, bool signedIn) { part.isLogin_ = signedIn; }

void PartProbe::markIpBilling(AccountPart& part, bool ipBilling) { part.isIpBilling_ = ipBilling; }

void PartProbe::showAccount(AccountPart& part, const LoginModel& account) {
  part.loginModel_ = account;
}

void PartProbe::startBrowserPoll(AccountPart& part) {
  // The empty callback lets the poll run without doing anything on its ticks.
  part.googleLoginPoll_.start([] {});
}

void PartProbe::markAutoProxyRunning(AutoProxyPart& part, bool running) {
  part.isAutoProxyRunning_ = running;
}

void PartProbe::showLines(LineListPart& part, const QList<LineModel>& lines) {
  part.lineList_ = lines;
}

void PartProbe::takeConfig(ProviderDataPart& part, const ConfigModel& config) {
  part.configModel_ = config;
}

void PartProbe::showPublicAddress(ProviderDataPart& part, const QString& address) {
  part.localIp_ = address;
}

void PartProbe::showStaticIps(StaticIpsPart& part, const QList<StaticIPModel>& ips,
                              bool identityVerified) {
  part.staticIpList_ = ips;
  part.isIdentityVerified_ = identityVerified;
}

// Overwrites all three marks, so a caller that wants to change one passes the current values of
// the others.
void PartProbe::markTodayTags(TodayListPart& part, bool api, bool traffic, bool both) {
  part.todayHasApiTag_ = api;
  part.todayHasTrafficTag_ = traffic;
  part.todayHasBothTags_ = both;
}

// The flag and the text are set independently and invalidList_ stays as it was; showInvalidLines
// fills that.
void PartProbe::markInvalidLines(TodayListPart& part, bool any, const QString& count) {
  part.hasInvalidLines_ = any;
  part.invalidCountText_ = count;
}

void PartProbe::showInvalidLines(TodayListPart& part, const QList<TodayListModel>& entries) {
  part.invalidList_ = entries;
}

}  // namespace kiv::ui
