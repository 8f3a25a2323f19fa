// The stored rows bound again after an engine start, and the rows whose
// binding the engine refused then tried again until it holds: a port that
// another program (or one of this program's own closing connections) still
// held at the start must not stay a paid row that serves nothing.
#include <QTimer>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

// A row a binding can be made again from: its record names a serial, a
// server and an address (rows stored without them are passed over).
bool canBindAgain(const PortForwardModel& row) {
  if (row.type == kPortFromStaticIP) return row.staticIPModel && row.staticIPModel->ip;
  const BindForm form = buildBindForm({row.lineModel, row.todayListModel, row.favoriteListModel},
                                      row.port, QString(), QString(), true);
  return !form.sn.isEmpty() && !form.server.isEmpty() && !form.clientIp.isEmpty();
}

QString portList(const QSet<QString>& ports) {
  QStringList sorted(ports.begin(), ports.end());
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return readDecimalInteger(a).value_or(0) < readDecimalInteger(b).value_or(0);
  });
  return sorted.join(QStringLiteral(", "));
}

}  // namespace

void BindingPart::setLastPortsSession(Done done) {
  QList<PortForwardModel> candidates;
  for (const PortForwardModel& row : ports_.portForwardList().value()) {
    if (row.isUsed()) candidates.append(row);
  }
  debugPrint(QStringLiteral("[AutoRebind] candidates=%1").arg(candidates.size()));
  refusedRebinds_.clear();
  rebindRetry_->stop();
  rebindSession_ = session_.current();
  rebinding_ = true;
  rebindRows(candidates, rebindSession_, [this, done] {
    rebinding_ = false;
    if (!refusedRebinds_.isEmpty() && session_.isCurrent(rebindSession_)) {
      services_.effects.showInfo(
          trKey("Ports not bound yet, tried again every 30 s: %1").arg(portList(refusedRebinds_)));
      rebindRetry_->start(services_.delays.rebindRetryMs);
    }
    if (done) done();
  });
}

void BindingPart::retryRefusedRebinds() {
  if (rebinding_ || refusedRebinds_.isEmpty()) return;
  if (!session_.isCurrent(rebindSession_)) {
    refusedRebinds_.clear();
    rebindRetry_->stop();
    return;
  }
  // The rows as they stand now: a row freed meanwhile (by the customer, or
  // because its line's day ended) is no longer tried.
  QList<PortForwardModel> rows;
  for (const PortForwardModel& row : ports_.portForwardList().value()) {
    if (refusedRebinds_.contains(row.port) && row.isUsed()) rows.append(row);
  }
  refusedRebinds_.clear();
  debugPrint(QStringLiteral("[AutoRebind] retry rows=%1").arg(rows.size()));
  rebinding_ = true;
  rebindRows(rows, rebindSession_, [this] {
    rebinding_ = false;
    if (refusedRebinds_.isEmpty()) rebindRetry_->stop();
  });
}

void BindingPart::rebindRows(QList<PortForwardModel> rows, AccountSession::Id session, Done done) {
  // A sign-out ends the re-binding: the rows are no longer this session's.
  if (!session_.isCurrent(session) && !rows.isEmpty()) {
    debugPrint(QStringLiteral("[AutoRebind] session ended; %1 rows left").arg(rows.size()));
    rows.clear();
  }
  if (rows.isEmpty()) {
    if (done) done();
    return;
  }
  const PortForwardModel row = rows.takeFirst();
  const QString ip = row.bindIP.value_or(QString());
  const auto next = [this, rows, session, done, port = row.port,
                     retried = canBindAgain(row)](bool bound) {
    if (!bound && retried && session_.isCurrent(session)) refusedRebinds_.insert(port);
    rebindRows(rows, session, done);
  };
  debugPrint(QStringLiteral("[AutoRebind] try port=%1 ip=%2 type=%3")
                 .arg(row.port, ip)
                 .arg(row.type.value_or(0)));

  if (row.type == kPortFromStaticIP) {
    const QString line = QStringLiteral("[AutoRebind][static] port=%1 ip=%2").arg(row.port, ip);
    if (row.staticIPModel &&
        proxyIsExpired(row.staticIPModel->expire_time, services_.clock.unixSeconds())) {
      debugPrint(line + QStringLiteral(" expired -> free"));
      ports_.freeRowInPlace(row.port);
      rebindRows(rows, session, done);
      return;
    }
    debugPrint(line + QStringLiteral(" start"));
    setStaticPortSession(row.port, row.staticIPModel, false, [line, next](bool bound) {
      debugPrint(line + QStringLiteral(" done"));
      next(bound);
    });
    return;
  }
  const QString line = QStringLiteral("[AutoRebind][dynamic] port=%1 ip=%2").arg(row.port, ip);
  debugPrint(line + QStringLiteral(" start"));
  MiansetPortSession(row.port, SetPortType::other, row.favoriteListModel, row.lineModel,
                     row.todayListModel, {}, [line, next](bool bound) {
                       debugPrint(line + QStringLiteral(" done"));
                       next(bound);
                     });
}

}  // namespace kiv::ui
