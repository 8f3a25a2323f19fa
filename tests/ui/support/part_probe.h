#pragma once

// What a test sets in a part to stage a case without the provider or the
// engine behind it: a list as if it had been fetched, a flag as if the
// account had answered. Parts keep their state private; this probe is the
// one friend they let in, compiled once.

#include <QList>

#include "model/config_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

class AccountPart;
class AutoProxyPart;
class LineListPart;
class ProviderDataPart;
class StaticIpsPart;
class TodayListPart;

class PartProbe {
 public:
  // The account's marks as a sign-in, a sign-out or a billing switch would
  // set them, without the requests that come with those.
  static void markSignedIn(AccountPart& part, bool signedIn);
  static void markIpBilling(AccountPart& part, bool ipBilling);
  static void showAccount(AccountPart& part, const LoginModel& account);
  // The browser sign-in's poll running, without a browser.
  static void startBrowserPoll(AccountPart& part);
  // The auto-proxy loop's running mark, as a Start would set it.
  static void markAutoProxyRunning(AutoProxyPart& part, bool running);
  // The lines as if the provider had answered them.
  static void showLines(LineListPart& part, const QList<LineModel>& lines);
  // The configuration as if the provider had sent it (nothing it sets off).
  static void takeConfig(ProviderDataPart& part, const ConfigModel& config);
  // The public address as if the provider had not told it yet ("----").
  static void showPublicAddress(ProviderDataPart& part, const QString& address);
  // The static IPs as if the provider had listed them.
  static void showStaticIps(StaticIpsPart& part, const QList<StaticIPModel>& ips,
                            bool identityVerified);

  // The today list's tag marks and invalid-line marks as a merge would set
  // them, and the invalid lines as a rebuild would list them.
  static void markTodayTags(TodayListPart& part, bool api, bool traffic, bool both);
  static void markInvalidLines(TodayListPart& part, bool any, const QString& count);
  static void showInvalidLines(TodayListPart& part, const QList<TodayListModel>& entries);
};

}  // namespace kiv::ui
