#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QProperty>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "model/port_forward_model.h"
#include "model/todayList_model.h"
#include "pages/home/controller/port_release.h"
#include "pages/home/controller/stored_port_table.h"
#include "utils/local_storage.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class StoredTodayLists;
struct EngineSession;
struct Services;

// One row of the port table taking a line.
struct RowBinding {
  int type = kPortFree;
  QString port;
  std::optional<QString> ip{};
  std::optional<QString> city{};
  std::optional<QString> country{};
  PortBinding binding{};
};

// Which lines the engine serves now, by port and address (what its
// sessions say): a row is written only for a line the engine holds.
class EngineHolds {
 public:
  explicit EngineHolds(const QList<EngineSession>& sessions);
  bool holds(int port, const QString& ip) const;

 private:
  QSet<QPair<int, QString>> held_;
};

// The local port table, free and bound rows alike. Every change to the
// stored table and to the rows the screens show goes through here, so a
// binding is recorded in one place and the two never part ways. Each
// operation stores the table, then publishes it as it now stands.
class PortBindings : public QObject {
  Q_OBJECT
 public:
  // `localAddress` is the address shown and copied with a port.
  PortBindings(Services& services, StoredTodayLists& storedToday,
               const QProperty<QString>& localAddress, QObject* parent);

  // Frees one port, or every port, in the engine and then in the table
  // (freeRow, freeAllRows), under the loading overlay. Without an engine of
  // ours no port is bound, so the rows go all the same; whatever the engine
  // answered, the port no longer serves its row.
  void freePort(const QString& port);
  void freeAllPort();
  // Sign-out: every row is freed at once and the engine asked to free
  // every port; nothing else follows its answer.
  void freeAllAtSignOut();
  // The port table's actions: each free also reloads the today list.
  void freePortAndRefresh(const QString& port);
  void freeAllPortAndRefresh();
  // Puts "address:port" of one bound row, or one line per bound row, on the
  // clipboard.
  void copyPort(const QString& port);
  void copyAll();

  // The rows the screens show; changed only by the operations below.
  const ObservableList<PortForwardModel>& portForwardList() const { return portForwardList_; }

  // The stored table, a missing one rebuilt from the range; with
  // `asStored` exactly what is stored, rebuilding nothing.
  void load(bool asStored = false);
  // A stored table that can't be read is rebuilt from the range and the
  // bindings the stored today lists know. True when it was rebuilt (the
  // caller tells the customer once the start's own toasts are out).
  bool repairUnreadable();
  // The stored table as it is now, a missing one rebuilt from the range.
  QList<PortForwardModel> storedRows();
  // How many rows of the stored table are bound now.
  int storedBoundRowCount() const;
  // The rows bound to something, as the invalid-line list counts them.
  int boundPortCount() const;

  // The table covers first..last: the range's rows, keeping bound ones,
  // after the bound rows outside it.
  void coverRange(int first, int last);
  // Drops the free rows outside the stored range.
  void dropFreeRowsOutsideRange();
  // The rows take their lines one after another; published once.
  void bindRows(const QList<RowBinding>& bindings);
  // The engine moved `line` to the binding's port: the row takes it and the
  // line's other rows are freed, so a start binds the line once. Gives the
  // ports the line left.
  QStringList recordMovedLine(const RowBinding& binding, const LineIdentity& line);
  // The same for many lines at once (a batch); stored and published once.
  void recordMovedLines(const QList<MovedLine>& lines);
  // Lines the engine extracted and bound itself take their rows at once.
  void bindReportedLines(const QList<TodayListModel>& entries);
  // Frees the row of one port, then drops free rows outside the range.
  void freeRow(const QString& port);
  // Frees every row, then drops free rows outside the range.
  void freeAllRows();
  // Frees one row and keeps every other row where it is.
  void freeRowInPlace(const QString& port);
  // Frees the bound rows whose port `gone` names; true when one was.
  bool freeRowsWhere(const std::function<bool(int port)>& gone);
  // How many times rows have taken lines: a reader of the engine's sessions
  // compares it before and after, since a row bound meanwhile is newer than
  // what it read.
  std::uint64_t bindingsRecorded() const { return bindingsRecorded_; }
  // Marks the rows of the ports `listed` lets go (see port_release.h) as
  // free and gives those ports, for the engine to free them too. Rows
  // without a bind time of their own get one. Nothing when the stored table
  // cannot be read: half a table would lose the rows it could not read.
  QStringList releaseListedRows(const QList<TodayListModel>& listed,
                                const port_release::ReleaseRules& rules);
  // Rebuilds the rows for the stored port range and binds every stored
  // today entry that carries a port (the API today list when it has any)
  // and that the engine holds at that port.
  void syncPortForwardWithTodayApi(const EngineHolds& engine);

 signals:
  // A port, or every port, was freed: the invalid-line list lets its
  // entries go.
  void portFreed(const QString& port);
  void allPortsFreed();
  // The table's own buttons freed a port or every port; the today list is
  // fetched again, after the free has gone out.
  void freedFromTable();

 private:
  ObservableList<PortForwardModel> portForwardList_;

  // A port, or every port, was freed: its entries leave the invalid-line
  // list and the stored API today list forgets its port.
  void onPortFreed(const QString& port);
  void onAllPortsFreed();

  Services& services_;
  StoredTodayLists& storedToday_;
  const QProperty<QString>& localAddress_;
  StoredPortTable table_;
  std::uint64_t bindingsRecorded_ = 0;
};

}  // namespace kiv::ui
