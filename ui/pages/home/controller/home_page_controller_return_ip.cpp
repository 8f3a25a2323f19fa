// The IP return of the home controller: a line that no longer works is
// refunded to the IP balance. The provider is asked only for a line that is
// plausibly dead: its port check fails, or, without a port, it is offline
// and was extracted less than half an hour ago.
#include "common/effects.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/today_list_merge.h"
#include "utils/clock.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// A line without a port may be returned this many seconds after extraction.
constexpr qint64 kReturnWindowSeconds = 1800;

QString portTextOf(const TodayListModel& entry) {
  if (entry.BindPort) return *entry.BindPort;
  if (entry.port) return QString::number(*entry.port);
  return {};
}

}  // namespace

void HomePageController::returnIp(const TodayListModel& entry, ReturnIpFrom from) {
  const QString port = portTextOf(entry);
  const bool checksPort =
      from == ReturnIpFrom::InvalidList ? !port.isEmpty() : entry.isBind.value_or(false);
  debugPrint(QStringLiteral("[ReturnIp] ip=%1 port=%2 checks_port=%3")
                 .arg(entry.ip, port)
                 .arg(checksPort));
  if (checksPort) {
    if (port.isEmpty()) {
      openReturnIpResult(false);
    } else {
      checkBeforeIpReturn(entry, port);
    }
    return;
  }
  const auto bound = today_merge::bindSeconds(entry);
  const bool recentlyDead = entry.status != QLatin1String("Online") && bound &&
                            services_.clock.unixSeconds() - *bound < kReturnWindowSeconds;
  if (recentlyDead) {
    askForIpReturn(entry);
  } else {
    openReturnIpResult(false);
  }
}

void HomePageController::checkBeforeIpReturn(const TodayListModel& entry, const QString& port) {
  Effects& effects = services_.effects;
  effects.showLoading(trKey("Detecting, please wait..."));
  cheakIPisWork(
      checkAddress(), port,
      [this, entry](int, const QString&) {
        services_.effects.dismissLoading();
        askForIpReturn(entry);
      },
      // The port still carries traffic: the line works and is not refunded.
      [this](const Json&) {
        services_.effects.dismissLoading();
        openReturnIpResult(false);
      });
}

void HomePageController::askForIpReturn(const TodayListModel& entry) {
  request->returnIpRequest(
      entry.ip, entry.sn, whileAlive([this](int, const QString&) { openReturnIpResult(false); }),
      whileAlive([this](const Json& data) {
        const auto ipNum = data.is_object() ? data.find("ipNum") : data.end();
        const bool counted = data.is_object() && ipNum != data.end() && ipNum->is_number_integer();
        const qint64 balance = counted ? ipNum->get<qint64>() : 0;
        openReturnIpResult(
            true, counted ? QStringLiteral("%1 -> %2").arg(balance - 1).arg(balance) : QString());
        getIpsNumber();
        ispProxyBottomViewModel->refreshTodayList(*this, false);
      }));
}

void HomePageController::openReturnIpResult(bool succeeded, const QString& balanceText) {
  returnIpSucceeded = succeeded;
  returnIpBalanceText = balanceText;
  services_.effects.openDialog(DialogKind::ReturnIpResult);
}

}  // namespace kiv::ui
