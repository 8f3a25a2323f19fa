/*
 * Decides whether a returned line needs a port check, goes straight to a refund request or is
 * turned down at once. start() makes that choice; check() leads to ask() when the port fails, and
 * show() ends each path. The answers arrive later, so returns can overlap and share one loading
 * overlay, which the count in checking_ keeps up while a check is pending.
 */
#include "pages/home/controller/return_ip_requests.h"

#include <QPointer>

#include "common/services.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/today_list_merge.h"
#include "utils/clock.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// A line without a port may be returned this many seconds after extraction.
constexpr qint64 kReturnWindowSeconds = 1800;

// The bound port comes first, then the entry's own port number; empty means it has neither.
QString returnPortOf(const TodayListModel& entry) {
  if (entry.BindPort) return *entry.BindPort;
  if (entry.port) return QString::number(*entry.port);
  return {};
}

QString detectingText() { return trKey("Detecting, please wait..."); }

}  // namespace

ReturnIpRequests::ReturnIpRequests(TodayListPart& today, Services& services,
                                   std::function<void()> returned)
    : QObject(&today), today_(today), services_(services), returned_(std::move(returned)) {}

void ReturnIpRequests::start(const TodayListModel& entry, TodayListPart::ReturnIpFrom from) {
  const QString port = returnPortOf(entry);
  // From the invalid list, having a port is enough to require a check; from elsewhere the entry's
  // bound flag decides, and a missing flag counts as unbound.
  const bool checksPort = from == TodayListPart::ReturnIpFrom::InvalidList
                              ? !port.isEmpty()
                              : entry.isBind.value_or(false);
  debugPrint(QStringLiteral("[ReturnIp] ip=%1 port=%2 checks_port=%3")
                 .arg(entry.ip, port)
                 .arg(checksPort));
  if (checksPort) {
    // An entry flagged as bound but without a port cannot be checked, so it ends with the default
    // outcome and no refund request.
    if (port.isEmpty()) {
      show({});
    } else {
      check(entry, port);
    }
    return;
  }
  const auto bound = today_merge::bindSeconds(entry);
  // Bound at 1000, an offline line is asked for at 2799 (1799 s) but not at 2800. An unreadable
  // bind time also rules out the request.
  const bool recentlyDead = entry.status != QLatin1String("Online") && bound &&
                            services_.clock.unixSeconds() - *bound < kReturnWindowSeconds;
  if (recentlyDead) {
    ask(entry);
  } else {
    show({});
  }
}

void ReturnIpRequests::check(const TodayListModel& entry, const QString& port) {
  // Counted before the request goes out; each answer must call checkEnded() exactly once to
  // balance it.
  ++checking_;
  services_.effects.showLoading(detectingText());
  // The answer may come after this object is gone, so the callbacks hold a guarded pointer and
  // their own copy of the entry.
  const QPointer<ReturnIpRequests> self(this);
  today_.cheakIPisWork(
      today_.checkAddress(), port,
      [self, entry](int, const QString&) {
        if (!self) return;
        // The check is closed before the refund request starts, so its overlay is not counted as
        // running during that request.
        self->checkEnded();
        self->ask(entry);
      },
      // The port still carries traffic: the line works and is not refunded.
      [self](const Json&) {
        if (!self) return;
        self->checkEnded();
        self->show({});
      });
}

void ReturnIpRequests::checkEnded() {
  // With two checks running, the first to end lowers the count to 1, hides the shared overlay and
  // shows it again for the other.
  --checking_;
  services_.effects.dismissLoading();
  keepDetectingShown();
}

void ReturnIpRequests::keepDetectingShown() {
  if (checking_ > 0) services_.effects.showLoading(detectingText());
}

void ReturnIpRequests::ask(const TodayListModel& entry) {
  const QPointer<ReturnIpRequests> self(this);
  // The request layer's own overlay ends with its answer; a check still
  // running shows its overlay again then.
  services_.repository.returnIpRequest(
      entry.ip, entry.sn,
      [self](int, const QString&) {
        if (!self) return;
        self->keepDetectingShown();
        self->show({});
      },
      [self](const Json& data) {
        if (!self) return;
        self->keepDetectingShown();
        const auto ipNum = data.is_object() ? data.find("ipNum") : data.end();
        // A missing or non-integer count does not undo the refund; it only leaves the balance text
        // empty.
        const bool counted = data.is_object() && ipNum != data.end() && ipNum->is_number_integer();
        const qint64 balance = counted ? ipNum->get<qint64>() : 0;
        // The count is taken as the balance after the refund: an ipNum of 5 is shown as "4 -> 5".
        self->show(
            {true, counted ? QStringLiteral("%1 -> %2").arg(balance - 1).arg(balance) : QString()});
        // Runs only on this success path, after the result dialog was requested.
        self->returned_();
      });
}

void ReturnIpRequests::show(const ReturnIpOutcome& outcome) {
  services_.effects.openReturnIpResult(outcome);
}

}  // namespace kiv::ui
