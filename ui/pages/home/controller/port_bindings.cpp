/*
 * Keeps the stored port table and the row list on screen in step, and frees ports in the engine. A
 * change goes to the stored table first, and the resulting rows are then assigned to
 * portForwardList_. Frees asked for by the user wait for the engine's answer before the rows go,
 * while sign-out frees the rows at once. Operations that bind rows also raise bindingsRecorded_,
 * which tells a reader of engine sessions that its reading may be older than the table. The sync
 * builds rows from the stored range and the today lists, filtered by what the engine holds.
 */
#include "pages/home/controller/port_bindings.h"

#include <algorithm>

#include <QPointer>
#include <QTimer>

#include "common/effects.h"
#include "common/services.h"
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "model/port_table.h"
#include "pages/home/controller/stored_today_lists.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/line_identity.h"

namespace kiv::ui {
namespace {

int usedCount(const QList<PortForwardModel>& rows) { return PortTable(rows).usedCount(); }

void logTable(const QList<PortForwardModel>& rows) {
  // Searched from the back, so the log names the used row standing last in the table, which need
  // not be the one bound last.
  const auto last = std::find_if(rows.crbegin(), rows.crend(),
                                 [](const PortForwardModel& row) { return row.isUsed(); });
  const bool any = last != rows.crend();
  debugPrint(QStringLiteral("[PortForward][controller] size=%1 used=%2 last_port=%3 last_ip=%4")
                 .arg(rows.size())
                 .arg(usedCount(rows))
                 .arg(any ? last->port : QStringLiteral("-"))
                 .arg(any ? last->bindIP.value_or(QString()) : QStringLiteral("-")));
}

// The port an entry carries: its port number, else its port text.
std::optional<int> carriedPort(const TodayListModel& entry) {
  // The number wins over the text and is passed on as it is; the caller drops values below 1.
  if (entry.port) return *entry.port;
  if (!entry.BindPort) return std::nullopt;
  const auto number = readDecimalInteger(*entry.BindPort);
  // Text such as "70000" is above the highest port and counts as no port, like text that does not
  // parse.
  if (!number || *number > 65535) return std::nullopt;
  return int(*number);
}

}  // namespace

EngineHolds::EngineHolds(const QList<EngineSession>& sessions) {
  // Port and address form one key: a session on port 5001 for one address does not vouch for
  // another address on 5001.
  for (const EngineSession& session : sessions) held_.insert({session.port, session.clientIp});
}

bool EngineHolds::holds(int port, const QString& ip) const { return held_.contains({port, ip}); }

PortBindings::PortBindings(Services& services, StoredTodayLists& storedToday,
                           const QProperty<QString>& localAddress, QObject* parent)
    : QObject(parent),
      services_(services),
      storedToday_(storedToday),
      localAddress_(localAddress),
      table_(services.storage, services.clock) {}

void PortBindings::freePort(const QString& port) {
  Effects& effects = services_.effects;
  effects.showLoading();
  // The guarded pointer covers an answer that arrives after this object is gone. The row is freed
  // before onPortFreed runs, so listeners of portFreed already find the new table.
  const auto freed = [self = QPointer(this), port] {
    if (!self) return;
    self->services_.effects.dismissLoading();
    self->freeRow(port);
    self->onPortFreed(port);
  };
  services_.engine.delPortSession(
      port,
      [self = QPointer(this), freed](int code, const QString&) {
        // No engine means no session is left to end, so this error counts as freed. Any other
        // error only takes the overlay down and leaves the row bound.
        if (code == NetError::kNoEngine) return freed();
        if (self) self->services_.effects.dismissLoading();
      },
      [freed](const EngineAnswer&) { freed(); });
}

void PortBindings::freeAllPort() {
  services_.effects.showLoading();
  const auto freed = [self = QPointer(this)] {
    if (!self) return;
    self->services_.effects.dismissLoading();
    self->freeAllRows();
    self->onAllPortsFreed();
  };
  services_.engine.freedProxyPort(
      [self = QPointer(this), freed](int code, const QString&) {
        // The same reading of errors as in freePort: only a missing engine frees the rows, and
        // another failure keeps them all.
        if (code == NetError::kNoEngine) return freed();
        if (self) self->services_.effects.dismissLoading();
      },
      [freed](const EngineAnswer&) { freed(); });
}

void PortBindings::freeAllAtSignOut() {
  // The rows go first, so the table is free even if the engine does not answer. The callbacks
  // below capture nothing and may run after this object is gone.
  freeAllRows();
  // The engine's answer changes nothing more: the lists it would clear
  // belong to the account that signed out, and were cleared before.
  services_.engine.freedProxyPort(
      [](int code, const QString& message) {
        debugPrint(QStringLiteral("[PortForward][sign_out] free all not answered code=%1 msg=%2")
                       .arg(code)
                       .arg(message));
      },
      [](const EngineAnswer&) {});
}

void PortBindings::freePortAndRefresh(const QString& port) {
  freePort(port);
  // The refresh does not wait for the engine's answer.
  QTimer::singleShot(1, this, [this] { emit freedFromTable(); });
}

void PortBindings::freeAllPortAndRefresh() {
  freeAllPort();
  // With `this` as context the signal is dropped if the object is destroyed before the timer
  // fires.
  QTimer::singleShot(1, this, [this] { emit freedFromTable(); });
}

void PortBindings::copyPort(const QString& port) {
  services_.effects.copyToClipboard(localAddress_.value() + QLatin1Char(':') + port);
  services_.effects.showSuccess(trKey("Copy success!"));
}

void PortBindings::copyAll() {
  const QString address = localAddress_.value();
  QString text;
  // Each bound row gives one line such as address:5001, ending in a newline, the last one too.
  // With no bound row the copied text is empty.
  for (const PortForwardModel& row : storedRows()) {
    if (row.isUsed()) text += address + QLatin1Char(':') + row.port + QLatin1Char('\n');
  }
  services_.effects.copyToClipboard(text);
  services_.effects.showSuccess(trKey("Copy success!"));
}

void PortBindings::onPortFreed(const QString& port) {
  // Directly connected listeners run while the stored API today list still carries the port; it is
  // released after they return.
  emit portFreed(port);
  storedToday_.releaseApiPorts(port);
}

void PortBindings::onAllPortsFreed() {
  emit allPortsFreed();
  storedToday_.releaseApiPorts(std::nullopt);
}

void PortBindings::load(bool asStored) {
  LocalStorage& storage = services_.storage;
  portForwardList_ =
      asStored ? storage.readWholePortForwardList().records : storage.getPortForwardList();
}

bool PortBindings::repairUnreadable() {
  // When nothing was rebuilt, the published rows stay untouched.
  if (!table_.rebuildUnreadablePortForwardList()) return false;
  portForwardList_ = services_.storage.getPortForwardList();
  return true;
}

QList<PortForwardModel> PortBindings::storedRows() {
  return services_.storage.getPortForwardList();
}

int PortBindings::storedBoundRowCount() const {
  // Reads what is stored without rebuilding a missing table, so counting changes nothing.
  return usedCount(services_.storage.readWholePortForwardList().records);
}

int PortBindings::boundPortCount() const {
  const auto& rows = portForwardList_.value();
  return int(std::count_if(rows.begin(), rows.end(), [](const PortForwardModel& row) {
    // A row without a type reads as free and is not counted.
    return row.type.value_or(kPortFree) != kPortFree;
  }));
}

void PortBindings::coverRange(int first, int last) {
  portForwardList_ = table_.updateBeginPortAndEndPort(first, last);
}

void PortBindings::dropFreeRowsOutsideRange() { portForwardList_ = table_.updateSetPort(); }

void PortBindings::bindRows(const QList<RowBinding>& bindings) {
  // Needed for more than speed: with no binding `rows` below would stay empty, and publishing it
  // would clear the list on screen.
  if (bindings.isEmpty()) return;
  // Raised once per call, however many rows follow: readers look for a change, not for a number of
  // rows.
  ++bindingsRecorded_;
  QList<PortForwardModel> rows;
  for (const RowBinding& row : bindings) {
    // Each call returns the table after that row, so only the last result is published and the
    // screens see one change.
    rows = table_.updatePortForwardList(row.type, row.port, row.ip, row.city, row.country,
                                        row.binding);
  }
  portForwardList_ = rows;
}

QStringList PortBindings::recordMovedLine(const RowBinding& row, const LineIdentity& line) {
  ++bindingsRecorded_;
  // This result is not published, because the line may still have its old rows at this point and
  // would show twice. The next step frees those, keeps row.port, and gives the rows to publish.
  table_.updatePortForwardList(row.type, row.port, row.ip, row.city, row.country, row.binding);
  QStringList left;
  portForwardList_ = table_.freeOtherRowsOfLine(row.port, line, &left);
  logTable(portForwardList_.value());
  return left;
}

void PortBindings::recordMovedLines(const QList<MovedLine>& lines) {
  if (lines.isEmpty()) return;
  ++bindingsRecorded_;
  portForwardList_ = table_.bindMovedLines(lines);
  logTable(portForwardList_.value());
}

void PortBindings::bindReportedLines(const QList<TodayListModel>& entries) {
  // Raised before the write, so the count moves even when the write throws.
  ++bindingsRecorded_;
  try {
    portForwardList_ = table_.bindReportedLines(entries);
  } catch (const std::exception& e) {
    // The rows stay as they were; the next report rebuilds them.
    debugPrint(QStringLiteral("[UDP][port_forward_sync] error: ") + QString::fromUtf8(e.what()));
  }
}

void PortBindings::freeRow(const QString& port) {
  // The free type with no address, city or country empties the row. The result is not used, since
  // updateSetPort gives the final rows.
  table_.updatePortForwardList(kPortFree, port, std::nullopt, std::nullopt, std::nullopt);
  portForwardList_ = table_.updateSetPort();
  debugPrint(QStringLiteral("[PortForward][controller][free_one_after_reload] port=%1 size=%2")
                 .arg(port)
                 .arg(portForwardList_.value().size()));
}

void PortBindings::freeAllRows() {
  // The order matters: updateSetPort drops only free rows. With a range of 5000 to 5009, a bound
  // row at 5020 must be freed first to leave the table.
  table_.freePortForwardList();
  portForwardList_ = table_.updateSetPort();
}

void PortBindings::freeRowInPlace(const QString& port) {
  // There is no updateSetPort here, so a freed row outside the range stays in the list, where
  // freeRow would drop it.
  portForwardList_ = table_.freePortForward(port);
}

bool PortBindings::freeRowsWhere(const std::function<bool(int port)>& gone) {
  bool freedRow = false;
  // The loop walks the published rows while the stored ones change; the new rows are assigned only
  // after it ends.
  for (const PortForwardModel& row : portForwardList_.value()) {
    // `gone` is asked only about bound rows. Port text that is not a number reaches it as 0.
    if (!row.isUsed() || !gone(row.port.toInt())) continue;
    debugPrint(QStringLiteral("[PortForward][engine_let_go] row freed port=") + row.port);
    table_.freePortForward(row.port);
    freedRow = true;
  }
  if (freedRow) portForwardList_ = table_.updateSetPort();
  return freedRow;
}

QStringList PortBindings::releaseListedRows(const QList<TodayListModel>& listed,
                                            const port_release::ReleaseRules& rules) {
  const auto table = services_.storage.readWholePortForwardList();
  if (table.isUnreadable()) {
    debugPrint(QStringLiteral("[PortForward][auto_release] skipped: the table is unreadable"));
    return {};
  }
  QList<PortForwardModel> rows = table.records;
  // Stamps `rows` in place before the choice is made, so a row without a bind time is judged as
  // bound at rules.now.
  const bool stamped = port_release::stampUnknownBindTimes(rows, rules.now);
  const QStringList released = port_release::portsToRelease(rows, listed, rules);
  // New stamps alone are reason to store: if they were lost, the next pass would stamp the same
  // rows again with a later time.
  if (released.isEmpty() && !stamped) return {};
  for (const PortForwardModel& row : rows) {
    if (!released.contains(row.port)) continue;
    debugPrint(
        QStringLiteral("[PortForward][auto_release] port=%1 ip=%2").arg(row.port, *row.bindIP));
  }
  // Built from the rows stamped above, so the stamps and the releases are stored in one write.
  PortTable releasedRows(rows);
  releasedRows.releaseRows(released);
  services_.storage.storePortForwardList(releasedRows.rows());
  portForwardList_ = releasedRows.rows();
  return released;
}

void PortBindings::syncPortForwardWithTodayApi(const EngineHolds& engine) {
  LocalStorage& storage = services_.storage;
  try {
    const int begin = readPortOrZero(storage.getBeginPort());
    const int count = readPortOrZero(storage.getPortNum());
    // Begin 5000 and count 10 give end 5009. If either is below 1, end is 0, meaning no range.
    const int end = begin >= 1 && count >= 1 ? begin + count - 1 : 0;
    const QList<TodayListModel> api = storedToday_.api().value_or(QList<TodayListModel>());
    // The lists are not merged: the today list is used only when the API list is missing or empty.
    const QList<TodayListModel> source =
        api.isEmpty() ? storedToday_.today().value_or(QList<TodayListModel>()) : api;
    // Without a valid end the range shrinks to its first port: begin 5000 with count 0 covers 5000
    // to 5000.
    coverRange(begin, end >= 1 ? end : begin);
    QList<RowBinding> bindings;
    for (const TodayListModel& entry : source) {
      const auto port = carriedPort(entry);
      if (!port || *port < 1) continue;
      // An entry may carry a port no session backs (a port freed, an
      // engine restarted): only the engine's word marks a row used.
      if (!engine.holds(*port, entry.ip)) continue;
      bindings.append({.type = kPortFromToday,
                       .port = QString::number(*port),
                       .ip = entry.ip,
                       .city = entry.city,
                       .country = entry.country,
                       .binding = {.todayListModel = entry}});
    }
    // With no bindings this returns at once, and the rows from coverRange stand.
    bindRows(bindings);
    // Runs after the binding because only free rows are dropped: a row outside the range that has
    // just taken a line is kept.
    dropFreeRowsOutsideRange();
    const auto& rows = portForwardList_.value();
    debugPrint(QStringLiteral("[PortForward][sync] range=%1-%2 src_total=%3 src_bound=%4 "
                              "size=%5 used=%6")
                   .arg(begin)
                   .arg(end)
                   .arg(source.size())
                   .arg(bindings.size())
                   .arg(rows.size())
                   .arg(usedCount(rows)));
  } catch (const std::exception& error) {
    // Steps finished before the error stay in force, since each has already published its own
    // rows.
    debugPrint(QStringLiteral("[PortForward][sync] error=") + QString::fromUtf8(error.what()));
  }
}

}  // namespace kiv::ui
