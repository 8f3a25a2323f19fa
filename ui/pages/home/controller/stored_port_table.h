#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/port_forward_model.h"
#include "model/port_table.h"
#include "model/todayList_model.h"
#include "utils/line_identity.h"
#include "utils/local_storage.h"

namespace kiv::ui {

class Clock;

// A line the engine bound to `port`, which it no longer serves elsewhere.
struct MovedLine {
  QString port;
  RowValues values;
  LineIdentity line;
};

// The stored local port table and the rules that change it. Each operation
// reads the stored rows, applies the port table's rules, stores the rows and
// returns the table as it now stands. Only the port bindings use it, so the
// stored table has one writer.
class StoredPortTable {
 public:
  StoredPortTable(LocalStorage& storage, const Clock& clock);

  // Binds one port: the row of that port takes every given value (a missing
  // row is added). A port text that is not a decimal integer of at least 1
  // changes nothing.
  QList<PortForwardModel> updatePortForwardList(int type, const QString& port,
                                                const std::optional<QString>& bindIP,
                                                const std::optional<QString>& city,
                                                const std::optional<QString>& country,
                                                const PortBinding& binding = {});
  // Makes the table cover first..last: the range's rows (keeping bound ones)
  // after the bound rows outside it.
  QList<PortForwardModel> updateBeginPortAndEndPort(int first, int last);
  // Drops the free rows outside the stored range.
  QList<PortForwardModel> updateSetPort();
  // A stored table that can't be read in full is rebuilt and stored: the
  // free rows of the stored range, then every port that a fresh entry of
  // the user's stored today lists is bound to (the API today list's last,
  // so its entries win). True when it was rebuilt.
  bool rebuildUnreadablePortForwardList();
  // Frees the rows of other ports than `port` that serve the same line
  // (the engine moved the line to `port`), naming them in `freedPorts`.
  // Stores only when one changed.
  QList<PortForwardModel> freeOtherRowsOfLine(const QString& port, const LineIdentity& line,
                                              QStringList* freedPorts = nullptr);
  // Many lines bound at once (a batch), in one write: each binds its row as
  // updatePortForwardList does and frees the line's other rows.
  QList<PortForwardModel> bindMovedLines(const QList<MovedLine>& lines);
  // Lines the engine reported it bound, in one write: each entry with a
  // port binds its row as updatePortForwardList with type 2 does and frees
  // the line's other rows; then the free rows outside the stored range go,
  // as updateSetPort does.
  QList<PortForwardModel> bindReportedLines(const QList<TodayListModel>& entries);
  // Frees the row of one port, or every row.
  QList<PortForwardModel> freePortForward(const QString& port);
  QList<PortForwardModel> freePortForwardList();

 private:
  LocalStorage& storage_;
  const Clock& clock_;
};

}  // namespace kiv::ui
