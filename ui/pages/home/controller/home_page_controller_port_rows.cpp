// The port table of the home controller kept in step with the today lists:
// the automatic release of rows whose line is gone, the rebuild from the
// stored today entries, and the table's free and copy actions.
#include <QSet>
#include <QTimer>

#include "common/effects.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_release.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// The port an entry carries: its port number, else its port text.
std::optional<int> carriedPort(const TodayListModel& entry) {
  if (entry.port) return *entry.port;
  if (!entry.BindPort) return std::nullopt;
  const auto number = readDecimalInteger(*entry.BindPort);
  if (!number || *number > 65535) return std::nullopt;
  return int(*number);
}

int storedRangeValue(const QString& text) {
  const auto number = readDecimalInteger(text);
  return number && *number >= 0 && *number <= 65535 ? int(*number) : 0;
}

}  // namespace

void HomePageController::resetPortForwardList(const QList<TodayListModel>& listed,
                                              std::optional<qint64> keepBoundSince) {
  LocalStorage& storage = services_.storage;
  const qint64 now = services_.clock.unixSeconds();
  const auto table = storage.readWholePortForwardList();
  // Half a table would lose the rows it could not read: it is left as it is.
  if (table.isUnreadable()) {
    debugPrint(QStringLiteral("[PortForward][auto_release] skipped: the table is unreadable"));
    return;
  }
  QList<PortForwardModel> rows = table.records;
  const bool stamped = port_release::stampUnknownBindTimes(rows, now);
  const QStringList released = port_release::portsToRelease(
      rows, listed, {.effectiveTime = effectiveTime, .now = now, .keepBoundSince = keepBoundSince});
  if (released.isEmpty() && !stamped) return;
  for (PortForwardModel& row : rows) {
    if (!released.contains(row.port)) continue;
    debugPrint(
        QStringLiteral("[PortForward][auto_release] port=%1 ip=%2").arg(row.port, *row.bindIP));
    row.bindIP = QString();
    row.city = QString();
    row.bindTime.reset();
  }
  storage.storePortForwardList(rows);
  portForwardList = rows;
  for (const QString& port : released) freePort(port);
}

void HomePageController::syncPortForwardWithTodayApi(Done done) {
  LocalStorage& storage = services_.storage;
  try {
    const int begin = storedRangeValue(storage.getBeginPort());
    const int count = storedRangeValue(storage.getPortNum());
    const int end = begin >= 1 && count >= 1 ? begin + count - 1 : 0;
    const QList<TodayListModel> api = storage.getAPITodayList().value_or(QList<TodayListModel>());
    const QList<TodayListModel> source =
        api.isEmpty() ? storage.getTodayList().value_or(QList<TodayListModel>()) : api;
    portForwardList = storage.updateBeginPortAndEndPort(begin, end >= 1 ? end : begin);
    int written = 0;
    for (const TodayListModel& entry : source) {
      const auto port = carriedPort(entry);
      if (!port || *port < 1) continue;
      portForwardList =
          storage.updatePortForwardList(kPortFromToday, QString::number(*port), entry.ip,
                                        entry.city, entry.country, {.todayListModel = entry});
      ++written;
    }
    portForwardList = storage.updateSetPort();
    const auto& rows = portForwardList.value();
    const auto used = std::count_if(rows.begin(), rows.end(),
                                    [](const PortForwardModel& row) { return row.isUsed(); });
    debugPrint(QStringLiteral("[PortForward][sync] range=%1-%2 src_total=%3 src_bound=%4 "
                              "size=%5 used=%6")
                   .arg(begin)
                   .arg(end)
                   .arg(source.size())
                   .arg(written)
                   .arg(rows.size())
                   .arg(used));
  } catch (const std::exception& error) {
    debugPrint(QStringLiteral("[PortForward][sync] error=") + QString::fromUtf8(error.what()));
  }
  if (done) done();
}

void HomePageController::freePortAndRefresh(const QString& port) {
  freePort(port);
  // The refresh does not wait for the engine's answer.
  QTimer::singleShot(1, this, [this] { ispProxyBottomViewModel->refreshTodayList(*this, false); });
}

void HomePageController::freeAllPortAndRefresh() {
  freeAllPort();
  QTimer::singleShot(1, this, [this] { ispProxyBottomViewModel->refreshTodayList(*this, false); });
}

void HomePageController::copyPort(const QString& port) {
  services_.effects.copyToClipboard(localAddress.value() + QLatin1Char(':') + port);
  services_.effects.showSuccess(trKey("Copy success!"));
}

void HomePageController::copyAll() {
  QString text;
  for (const PortForwardModel& row : services_.storage.getPortForwardList()) {
    if (row.isUsed())
      text += localAddress.value() + QLatin1Char(':') + row.port + QLatin1Char('\n');
  }
  services_.effects.copyToClipboard(text);
  services_.effects.showSuccess(trKey("Copy success!"));
}

int HomePageController::boundPortCount() const {
  const auto& rows = portForwardList.value();
  return int(std::count_if(rows.begin(), rows.end(), [](const PortForwardModel& row) {
    return row.type.value_or(kPortFree) != kPortFree;
  }));
}

}  // namespace kiv::ui
