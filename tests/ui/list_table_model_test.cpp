// The published list and the table model over it: the exact row ranges each
// change announces, checked by Qt's model tester, and that bindings and every
// model over the list see in-place edits.
#include "utils/list_table_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QProperty>
#include <QSignalSpy>

#include <functional>
#include <ostream>

#include "model/line_model.h"
#include "utils/observable_list.h"

namespace kiv::ui {
namespace {

// The defaulted comparison covers both fields. It is what lets a publish or a replace tell a
// changed row from an equal one and stay silent about the latter.
struct Row {
  QString name;
  int rank = 0;
  friend bool operator==(const Row&, const Row&) = default;
};
// Count comes last and is no column of its own; its value gives the model its number of columns,
// here 2.
enum class RowColumn { Name, Rank, Count };
using RowModel = ListTableModel<Row, RowColumn>;

// Answers the display role only. An invalid QVariant for the other roles tells a view that there
// is nothing to show for them.
QVariant rowCell(const Row& row, RowColumn column, int role) {
  if (role != Qt::DisplayRole) return {};
  return column == RowColumn::Name ? QVariant(row.name) : QVariant(row.rank);
}

QVariant rowHeader(RowColumn column, int role) {
  if (role != Qt::DisplayRole) return {};
  return column == RowColumn::Name ? QStringLiteral("Name") : QStringLiteral("Rank");
}

// One row per letter.
QList<Row> rows(const QString& names) {
  // Rank stays 0 for each row, so two rows made here are equal exactly when their letters are.
  QList<Row> list;
  for (const QChar name : names) list.append({QString(name)});
  return list;
}

// The first column of every row, joined.
QString shown(const QAbstractItemModel& model) {
  // Reads through the model rather than the list, so the result is what a view would display after
  // the edit.
  QString names;
  for (int row = 0; row < model.rowCount(); ++row) {
    names += model.data(model.index(row, 0)).toString();
  }
  return names;
}

// What a model announced, in order: "+first..last" for inserted rows,
// "-first..last" for removed ones, "~first..last" for changed ones (which
// must cover every column).
class Announcements {
 public:
  // The connections use context_ as receiver, so Qt drops them when this object is destroyed and
  // no lambda runs with a dangling "this". Recording starts at construction: anything the list did
  // earlier is absent from the log.
  explicit Announcements(const QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                     [this](const QModelIndex&, int first, int last) { add('+', first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                     [this](const QModelIndex&, int first, int last) { add('-', first, last); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                     [this, &model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                       // A change that covered only some columns would leave the other cells of a
                       // row stale in a view, so the range has to run from column 0 to the last
                       // one.
                       EXPECT_EQ(topLeft.column(), 0);
                       EXPECT_EQ(bottomRight.column(), model.columnCount() - 1);
                       add('~', topLeft.row(), bottomRight.row());
                     });
  }
  const QStringList& log() const { return log_; }

 private:
  // Writes one entry per signal, for example "+3..4" for rows 3 and 4 inserted together. Both ends
  // are inclusive, as in Qt's signals.
  void add(QChar kind, int first, int last) {
    log_ << QStringLiteral("%1%2..%3").arg(kind).arg(first).arg(last);
  }

  QObject context_;
  QStringList log_;
};

// What the list itself told, and the model signals it must never need.
struct Told {
  // The spies count from construction on, so this is created after the list has been filled and
  // before the edit under test.
  Told(const ObservableListBase& list, const QAbstractItemModel& model)
      : revisions(&list, &ObservableListBase::revisionChanged),
        published(&list, &ObservableListBase::published),
        resets(&model, &QAbstractItemModel::modelReset),
        layouts(&model, &QAbstractItemModel::layoutChanged) {}
  QSignalSpy revisions, published, resets, layouts;
};

using Edit = std::function<void(ObservableList<Row>&)>;

// The names are captured by value because the edit is built in the parameter table and runs much
// later, inside the test.
Edit publishing(const QString& names) {
  return [names](auto& list) { list.publish(rows(names)); };
}
Edit assigning(const QString& names) {
  // Uses plain assignment in place of publish(); the cases expect it to count as a new list just
  // the same.
  return [names](auto& list) { list = rows(names); };
}
Edit sortingByName() {
  return [](auto& list) {
    list.sortInPlace([](const Row& a, const Row& b) { return a.name < b.name; });
  };
}
Edit prepending(const QString& name) {
  return [name](auto& list) { list.prepend({name}); };
}
Edit removingNamesIn(const QString& names) {
  // The text serves as a set of letters. Removing "bce" from "abcdef" takes row 4 first and then
  // rows 1 to 2: going from the back keeps the numbers of the earlier rows valid while later ones
  // disappear.
  return [names](auto& list) {
    list.removeIf([&](const Row& row) { return names.contains(row.name); });
  };
}
// Replacing a row with an equal record announces nothing, as the case with "b" over "b" expects.
Edit replacing(int row, const QString& name) {
  return [row, name](auto& list) { list.replace(row, {name}); };
}

// Ten letters repeated 100 times make 1000 rows; the case that uses them expects a single
// insertion of 0..999, not one signal per row.
const QString kThousand = QStringLiteral("abcdefghij").repeated(100);
// A whole new list arrived, which clears a screen's sort marks.
constexpr bool kFresh = true;

// The announcements are compared in order, so a case states the sequence of signals as well as
// their ranges. Edits that keep the same list, such as sort or prepend, leave fresh at false.
struct ListEditCase {
  const char* name;
  QString before;
  Edit edit;
  QString after;
  QStringList announced;
  bool fresh = false;
};

// Found by GoogleTest through the argument's type, so that a failing case is shown by its name
// instead of the bytes of the struct.
void PrintTo(const ListEditCase& c, std::ostream* out) { *out << c.name; }

class ListEdit : public ::testing::TestWithParam<ListEditCase> {};

TEST_P(ListEdit, AnnouncesTheRowsThatChangedAndNothingElse) {
  const auto& c = GetParam();
  ObservableList<Row> list;
  RowModel model(list, rowCell, rowHeader);
  // Attached while the list is still empty, so it also watches the first fill. In Fatal mode an
  // inconsistent model, such as one whose row count disagrees with its insert signals, stops the
  // run at once.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The starting rows go in before the recorders exist; otherwise their insertion would show up in
  // the log of the edit.
  list = rows(c.before);
  Announcements announcements(model);
  Told told(list, model);

  c.edit(list);

  EXPECT_EQ(shown(model), c.after);
  EXPECT_EQ(announcements.log(), c.announced);
  // One edit raises the revision once, however many ranges it announces: the scattered removal
  // logs two ranges and still counts 1. An edit that changes no row leaves the revision alone.
  EXPECT_EQ(told.revisions.count(), c.announced.isEmpty() ? 0 : 1);
  // Independent of the revision: publishing an unchanged list announces no row and raises no
  // revision, but still counts as a new list.
  EXPECT_EQ(told.published.count(), c.fresh ? 1 : 0);
  // A reset would make attached views drop their selection and current item, so each edit has to
  // get by with row signals.
  EXPECT_EQ(told.resets.count() + told.layouts.count(), 0);
}

// Rows that stay but change are announced after the rows at the end went or
// came, so the model never shows a changed neighbour of a moving row.
INSTANTIATE_TEST_SUITE_P(
    Edits, ListEdit,
    ::testing::Values(
        // clang-format off
        ListEditCase{"publish_longer", "abc", publishing("abcde"), "abcde", {"+3..4"}, kFresh},
        ListEditCase{"publish_longer_with_a_changed_last_row", "abc", publishing("abXde"), "abXde",
                 {"+3..4", "~2..2"}, kFresh},
        ListEditCase{"publish_shorter", "abcd", publishing("ab"), "ab", {"-2..3"}, kFresh},
        ListEditCase{"publish_shorter_with_a_changed_last_row", "abcd", publishing("aX"), "aX",
                 {"-2..3", "~1..1"}, kFresh},
        ListEditCase{"publish_same_size_with_two_changed_rows", "abcde", publishing("aXcYe"), "aXcYe",
                 {"~1..1", "~3..3"}, kFresh},
        ListEditCase{"publish_same_size_with_adjacent_changed_rows", "abcde", publishing("aXYde"),
                 "aXYde", {"~1..2"}, kFresh},
        ListEditCase{"publish_unchanged", "abc", publishing("abc"), "abc", {}, kFresh},
        ListEditCase{"publish_into_empty", "", publishing("abc"), "abc", {"+0..2"}, kFresh},
        ListEditCase{"publish_empty", "abc", publishing(""), "", {"-0..2"}, kFresh},
        ListEditCase{"assign_a_thousand_rows_into_empty", "", assigning(kThousand), kThousand,
                 {"+0..999"}, kFresh},
        ListEditCase{"sort", "cab", sortingByName(), "abc", {"~0..2"}},
        ListEditCase{"sort_already_in_order", "abc", sortingByName(), "abc", {"~0..2"}},
        ListEditCase{"sort_empty", "", sortingByName(), "", {}},
        ListEditCase{"prepend", "abc", prepending("X"), "Xabc", {"+0..0"}},
        ListEditCase{"prepend_into_empty", "", prepending("X"), "X", {"+0..0"}},
        ListEditCase{"remove_if_scattered_rows_last_run_first", "abcdef", removingNamesIn("bce"),
                 "adf", {"-4..4", "-1..2"}},
        ListEditCase{"remove_if_every_row", "abc", removingNamesIn("abc"), "", {"-0..2"}},
        ListEditCase{"remove_if_no_row", "abc", removingNamesIn("x"), "abc", {}},
        ListEditCase{"replace", "abc", replacing(1, "X"), "aXc", {"~1..1"}},
        ListEditCase{"replace_with_an_equal_record", "abc", replacing(1, "b"), "abc", {}}
        // clang-format on
        ),
    [](const auto& info) { return std::string(info.param.name); });

// Records without operator== cannot be compared, so a publish counts every
// row it overlaps as changed.
enum class LineColumn { Ip, Count };

// Gives the same addresses for the same index on each call, so the lists of two calls agree in the
// rows they share.
QList<LineModel> lines(int count) {
  QList<LineModel> list;
  for (int i = 0; i < count; ++i) list.append({.ip = QStringLiteral("10.0.0.%1").arg(i)});
  return list;
}

struct ListPlainCase {
  const char* name;
  int before;
  int after;
  QStringList announced;
};

void PrintTo(const ListPlainCase& c, std::ostream* out) { *out << c.name; }

class PlainRecordPublish : public ::testing::TestWithParam<ListPlainCase> {};

// The same_size case publishes three records with the same contents and still expects "~0..2",
// because without a comparison equal rows cannot be recognised.
TEST_P(PlainRecordPublish, CountsEveryOverlappingRowAsChanged) {
  const auto& c = GetParam();
  ObservableList<LineModel> list;
  // With a single column before Count, the first and the last column are the same, and the column
  // checks in Announcements expect 0 for both.
  ListTableModel<LineModel, LineColumn> model(
      list,
      [](const LineModel& line, LineColumn, int role) {
        return role == Qt::DisplayRole ? QVariant(line.ip) : QVariant();
      },
      [](LineColumn, int) { return QVariant(); });
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list = lines(c.before);
  Announcements announcements(model);

  list.publish(lines(c.after));

  EXPECT_EQ(model.rowCount(), c.after);
  EXPECT_EQ(announcements.log(), c.announced);
}

// From 2 rows to 4, rows 2 to 3 are inserted and the shared rows 0 to 1 then count as changed.
// From 4 to 1, rows 1 to 3 go first and only row 0 is left to be reported.
INSTANTIATE_TEST_SUITE_P(Publishes, PlainRecordPublish,
                         ::testing::Values(ListPlainCase{"same_size", 3, 3, {"~0..2"}},
                                           ListPlainCase{"longer", 2, 4, {"+2..3", "~0..1"}},
                                           ListPlainCase{"shorter", 4, 1, {"-1..3", "~0..0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Enough rows that an unstable sort would mix up equal ranks.
TEST(ObservableList, InPlaceSortIsStableAndReachesBindingsAndEveryModelOverTheList) {
  // The names are 60 consecutive characters and the ranks alternate 0, 1, 0, 1. Each rank
  // therefore has 30 rows, whose original order is collected in rankZero and rankOne for the
  // comparison below.
  QList<Row> unsorted;
  QString rankZero, rankOne;
  for (int i = 0; i < 60; ++i) {
    const QString name(QChar(u'!' + i));
    unsorted.append({name, i % 2});
    (unsorted.last().rank == 0 ? rankZero : rankOne) += name;
  }
  ObservableList<Row> list;
  list = unsorted;
  RowModel lineScreen(list, rowCell, rowHeader);
  RowModel otherScreen(list, rowCell, rowHeader);
  QProperty<QString> top;
  // Reading list.value() inside the binding is what registers the dependency; the binding is then
  // evaluated again after a change without being set anew.
  top.setBinding([&] { return list.value().isEmpty() ? QString() : list.value().first().name; });
  int told = 0;
  // The returned handler has to be kept in a variable: destroying it ends the subscription, and
  // the count would stay at 0.
  const auto notifier = list.bindableRevision().onValueChanged([&] { ++told; });

  // Ranks descend, so all the rows of rank 1 move in front. Equal ranks compare false both ways,
  // which leaves their order to the stability of the sort.
  list.sortInPlace([](const Row& a, const Row& b) { return a.rank > b.rank; });

  EXPECT_EQ(shown(lineScreen), rankOne + rankZero);
  EXPECT_EQ(shown(otherScreen), rankOne + rankZero);
  EXPECT_EQ(top.value(), rankOne.left(1));
  EXPECT_EQ(told, 1);

  // Replacing 60 rows with 2 both changes and removes rows, yet it adds just one notification.
  list = rows("xy");
  EXPECT_EQ(top.value(), "x");
  EXPECT_EQ(told, 2);
}

TEST(ListTableModel, CellsAndHeadersComeFromItsFunctions) {
  ObservableList<Row> list;
  list = {{"a", 7}, {"b", 9}};
  RowModel model(list, rowCell, rowHeader);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.data(model.index(1, 0)), QVariant("b"));
  EXPECT_EQ(model.data(model.index(1, 1)), QVariant(9));
  EXPECT_FALSE(model.data(model.index(1, 1), Qt::ToolTipRole).isValid());
  EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant("Name"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal), QVariant("Rank"));
  // The header function is not told the orientation, so vertical headers do not come from it: they
  // number the rows from 1, and row 1 shows 2.
  EXPECT_EQ(model.headerData(1, Qt::Vertical), QVariant(2));
}

}  // namespace
}  // namespace kiv::ui
