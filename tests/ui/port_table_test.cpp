// The port table's rules on their own, without storage: what the stored
// table's tests don't reach (the last port, a released row's records, the
// bind time of a line bound again, the rows a moved line leaves).
#include "model/port_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

// Runs single operations on a port table built from literal rows and compares the whole table as
// text afterwards. Each case supplies its starting rows, an operation that changes or replaces the
// table, and the rows expected in order, so a case also proves that the rows it doesn't name stay
// as they were. Bound rows are made with small bind times, which sets them apart from the time
// handed to a new binding. The release test looks at single fields instead, since the text form
// shows only the port for a free row.
PortForwardModel boundRow(const QString& port, const QString& ip, qint64 since) {
  PortForwardModel row = PortForwardModel::freeRow(port);
  row.type = kPortFromLine;
  row.bindIP = ip;
  row.city = QStringLiteral("Lyon");
  row.lineModel = LineModel();
  row.lineModel->ip = ip;
  row.bindTime = since;
  return row;
}

// Each row as "port" when free, else "port=ip@bindTime".
QStringList shown(const PortTable& table) {
  QStringList texts;
  for (const PortForwardModel& row : table.rows()) {
    if (!row.isUsed()) {
      texts << row.port;
      continue;
    }
    // A used row without a bind time would read "@-1", so a lost time shows up as a difference
    // instead of passing unnoticed.
    texts << QStringLiteral("%1=%2@%3").arg(row.port, *row.bindIP).arg(row.bindTime.value_or(-1));
  }
  return texts;
}

// Only the kind and the address are filled; the rules under test need no more to tell one line
// from another.
RowValues lineValues(const QString& ip) {
  return {.type = kPortFromLine, .bindIP = ip, .city = {}, .country = {}, .binding = {}};
}

// Far from the bind times 1 to 200 of the prepared rows: "@100" after a bind means the old time
// was kept, "@1700000000" that a new one was set.
constexpr qint64 kTableNow = 1'700'000'000;

TEST(PortTable, Rules) {
  const struct {
    const char* name;
    QList<PortForwardModel> rows;
    // Takes the table by reference, so a case may also assign a new one, as the two ofRange cases
    // do. There 65534..65540 stops at 65535, the highest port number, and 5..4 gives no rows.
    std::function<void(PortTable&)> apply;
    QStringList expected;
  } cases[] = {
      {"a range ends at the last port",
       {},
       [](PortTable& t) { t = PortTable::ofRange(65534, 65540); },
       {"65534", "65535"}},
      {"an empty range builds no rows", {}, [](PortTable& t) { t = PortTable::ofRange(5, 4); }, {}},
      {"the same line bound again keeps its bind time",
       {boundRow("50000", "198.51.100.1", 100)},
       [](PortTable& t) { t.bind("50000", lineValues("198.51.100.1"), kTableNow); },
       {"50000=198.51.100.1@100"}},
      {"another line takes the time of its binding",
       {boundRow("50000", "198.51.100.1", 100)},
       [](PortTable& t) { t.bind("50000", lineValues("198.51.100.2"), kTableNow); },
       {"50000=198.51.100.2@1700000000"}},
      {"a missing port binds nothing",
       {PortForwardModel::freeRow("50000")},
       [](PortTable& t) {
         // A null result tells the caller that the port has no row; unlike bindOrAppend, bind adds
         // none.
         EXPECT_EQ(t.bind("50001", lineValues("198.51.100.1"), kTableNow), nullptr);
       },
       {"50000"}},
      {"a missing port is appended last",
       {PortForwardModel::freeRow("50000")},
       [](PortTable& t) { t.bindOrAppend("40000", lineValues("198.51.100.1"), kTableNow); },
       {"50000", "40000=198.51.100.1@1700000000"}},
      {"covering a range puts the bound rows outside it first",
       {boundRow("40000", "198.51.100.1", 1), boundRow("50001", "198.51.100.2", 2),
        PortForwardModel::freeRow("39999")},
       [](PortTable& t) { t.coverRange(50000, 50002); },
       {"40000=198.51.100.1@1", "50000", "50001=198.51.100.2@2", "50002"}},
      {"cutting to a range keeps the bound rows outside it in their places",
       {PortForwardModel::freeRow("39999"), boundRow("40000", "198.51.100.1", 1),
        PortForwardModel::freeRow("50000"), PortForwardModel::freeRow("50001")},
       [](PortTable& t) { t.cutToRange(50000, 50000); },
       {"40000=198.51.100.1@1", "50000"}},
      {"one row per port, the last word on a port, sorted by port",
       {boundRow("50001", "198.51.100.1", 1), PortForwardModel::freeRow(""),
        boundRow("50000", "198.51.100.2", 2), boundRow("50001", "198.51.100.3", 3)},
       [](PortTable& t) { t.keepOneRowPerPort(); },
       {"50000=198.51.100.2@2", "50001=198.51.100.3@3"}},
      {"a moved line leaves its other rows, not the new one nor other lines",
       {boundRow("50000", "198.51.100.1", 1), boundRow("50001", "198.51.100.1", 2),
        boundRow("50002", "198.51.100.9", 3)},
       [](PortTable& t) {
         // The test for the line also matches row 50001 itself, so it is the port given first that
         // spares the new row. 50002 stays because its address differs.
         const QStringList freed = t.freeOtherRowsOfLine("50001", [](const PortForwardModel& r) {
           return r.bindIP == QStringLiteral("198.51.100.1");
         });
         // Only the ports that were really freed are returned, not the one the line moved to.
         EXPECT_EQ(freed, QStringList{"50000"});
       },
       {"50000", "50001=198.51.100.1@2", "50002=198.51.100.9@3"}},
      {"freeing a port frees every row of it",
       {boundRow("50000", "198.51.100.1", 1), boundRow("50000", "198.51.100.2", 2),
        boundRow("50001", "198.51.100.3", 3)},
       [](PortTable& t) { t.freeRow("50000"); },
       {"50000", "50000", "50001=198.51.100.3@3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a table of its own, so none depends on what an earlier one did.
    PortTable table(c.rows);
    c.apply(table);
    EXPECT_EQ(shown(table), c.expected);
  }
}

TEST(PortTable, AReleasedRowLosesItsLineButKeepsItsKindAndRecords) {
  PortTable table({boundRow("50000", "198.51.100.1", 100), boundRow("50001", "198.51.100.2", 200)});
  table.releaseRows({"50000"});
  const PortForwardModel& released = table.rows().at(0);
  EXPECT_FALSE(released.isUsed());
  // The address is set but empty: an optional without a value would not equal QString(). The bind
  // time, in contrast, is truly unset.
  EXPECT_EQ(released.bindIP, QString());
  EXPECT_EQ(released.city, QString());
  EXPECT_FALSE(released.bindTime.has_value());
  EXPECT_EQ(released.type, kPortFromLine);
  // The line's record outlives the release, so isUsed() can be false for a row that still has a
  // lineModel; don't take the record as a sign of a bound port.
  EXPECT_TRUE(released.lineModel.has_value());
  EXPECT_EQ(shown(table).at(1), "50001=198.51.100.2@200");
  EXPECT_EQ(table.usedCount(), 1);
}

}  // namespace
}  // namespace kiv::ui
