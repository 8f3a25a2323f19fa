// The sort view models of the line, today and favourite lists: the order
// and marks of a sequence of header presses, over entries that lack the
// compared value, and the ordering itself (strict and weak, so that a stable
// sort is well defined).
#include "pages/home/viewmodel/list_sort_view_models.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

// A missing ping or ISP is passed as std::nullopt and stays absent in the record, which the sorts
// treat differently from an empty text.
LineModel line(const QString& name, const QString& ip, std::optional<QString> ping,
               const QString& country, std::optional<QString> isp) {
  LineModel line;
  line.sn = name;
  line.ip = ip;
  line.ping = std::move(ping);
  line.country = country;
  line.isp = std::move(isp);
  return line;
}

// Ping: "b" has none (counts as 32), "e" has one that is no number (sorts
// first). IP: "d" begins with no number. ISP: "a" and "c" have none.
QList<LineModel> lineFixture() {
  return {line("a", "9.1.1.1", "40", "US", std::nullopt),
          line("b", "100.1.1.1", std::nullopt, "de", "Comcast"),
          line("c", "10.1.1.1", "32", "US", std::nullopt), line("d", "x.1.1.1", "98", "JP", "ATT"),
          line("e", "10.2.2.2", "fast", "DE", "Verizon")};
}

// Works for any record with an sn. The fixtures use one-letter names, so a whole order reads as
// one short string such as "ebcad".
template <class Record>
QString namesOf(const ObservableList<Record>& list) {
  QString names;
  for (const Record& record : list.value()) names += record.sn;
  return names;
}

// Codes run from 1 up to and including codeCount(). Every mark of every code is read, so comparing
// the joined result with "2up" also proves that all the others are off.
QStringList marksOf(ListSortViewModel& marks) {
  QStringList on;
  for (int code = 1; code <= marks.codeCount(); ++code) {
    if (marks.ascending(code).value()) on << QStringLiteral("%1up").arg(code);
    if (marks.descending(code).value()) on << QStringLiteral("%1down").arg(code);
  }
  return on;
}

// One step of a sequence. Each step starts from the order and marks the step before left behind,
// so steps cannot be moved or dropped without working out the later orders again.
struct Press {
  const char* name;
  int code;
  const char* order;  // the names after the press
  const char* marks;  // the marks that are on, joined with " "
};

TEST(ProxyListSort, APressSequenceSortsAndMarksAsTheHeaderAsks) {
  ObservableList<LineModel> list;
  list = lineFixture();
  ProxyListSortViewModel marks;
  // The direction is asked for before the sort runs, as a header press does, because the sort
  // itself changes the marks that nextDirection() goes by.
  const auto press = [&](int code) { marks.proxyListSort(list, code, marks.nextDirection(code)); };
  // Equal values keep their earlier order: "b" (no ping) and "c" (32) tie.
  const Press presses[] = {
      {"ping ascending, unreadable first", kSortPing, "ebcad", "2up"},
      {"ping again descending, unreadable still first", kSortPing, "edabc", "2down"},
      {"country ascending, by character code", kSortCountry, "edacb", "3up"},
      {"ping once more ascending", kSortPing, "ecbad", "2up"},
      {"ip ascending as numbers", kSortIp, "daecb", "1up"},
      {"isp ascending, the ones without first", kSortIsp, "acdbe", "7up"},
      {"isp descending, the ones without still first", kSortIsp, "acebd", "7down"},
  };
  for (const Press& step : presses) {
    SCOPED_TRACE(step.name);
    press(step.code);
    EXPECT_EQ(namesOf(list), step.order);
    EXPECT_EQ(marksOf(marks).join(' '), step.marks);
  }

  // Takes no list, so it resets the marks alone and leaves the rows in the order of the last sort.
  marks.clearSort();
  EXPECT_TRUE(marksOf(marks).isEmpty());
  press(kSortIsp);
  EXPECT_EQ(marksOf(marks).join(' '), "7up") << "after a new list every first press ascends";
}

TEST(ProxyListSort, FewerThanTwoEntriesChangeNeitherOrderNorMarks) {
  ProxyListSortViewModel marks;
  ObservableList<LineModel> list;
  list = lineFixture();
  // Puts a mark on ping first, so that the short lists below have something to leave unchanged.
  marks.proxyListSort(list, kSortPing, true);
  for (const int size : {0, 1}) {
    SCOPED_TRACE(size);
    // Takes the first 0 or 1 entries of the fixture; with so few rows there is nothing to order,
    // and the country press must not move the mark away from ping.
    list = lineFixture().mid(0, size);
    marks.proxyListSort(list, kSortCountry, marks.nextDirection(kSortCountry));
    EXPECT_EQ(marksOf(marks).join(' '), "2up");
    EXPECT_EQ(marks.nextDirection(kSortCountry), true) << "the next press asks the same again";
  }
  list = lineFixture();
  // Which codes are known depends on the view model: 8 sorts nothing here, but is bind time in the
  // today list and status in the favourite list.
  marks.proxyListSort(list, 0, true);
  marks.proxyListSort(list, 8, true);
  EXPECT_EQ(namesOf(list), "abcde") << "an unknown code sorts nothing";
}

// A missing usable counts as false rather than as a value of its own: descending gives "adbc",
// with "b" (missing) behind the true entries and level with "c" (false). A missing status differs,
// staying in front in both directions, as "bdca" and "bdac" show.
TEST(TodayListSort, UsableBindTimeAndStatusPutMissingValuesFirst) {
  const auto entry = [](const QString& name, std::optional<bool> usable, const QString& bindTime,
                        std::optional<QString> status) {
    TodayListModel today;
    today.sn = name;
    today.usable = usable;
    today.bind_time = bindTime;
    today.status = std::move(status);
    return today;
  };
  ObservableList<TodayListModel> list;
  TodayListSortViewModel marks;
  // The bind time of "b" is the text "null", which holds no number and therefore sorts ahead of
  // 1700000100.
  const QList<TodayListModel> fixture{
      entry("a", true, "1700000300", "Online"), entry("b", std::nullopt, "null", std::nullopt),
      entry("c", false, "1700000100", "Offline"), entry("d", true, "1700000200", std::nullopt)};
  const Press presses[] = {
      {"usable: false and missing before true", kSortUsable, "bcad", "9up"},
      {"usable descending", kSortUsable, "adbc", "9down"},
      {"bind time, the one without first", kSortExtractTime, "bcda", "8up"},
      {"status, the ones without first", kSortTodayStatus, "bdca", "10up"},
      {"status descending", kSortTodayStatus, "bdac", "10down"},
  };
  list = fixture;
  for (const Press& step : presses) {
    SCOPED_TRACE(step.name);
    marks.todayListSort(list, step.code, marks.nextDirection(step.code));
    EXPECT_EQ(namesOf(list), step.order);
    EXPECT_EQ(marksOf(marks).join(' '), step.marks);
  }
}

TEST(FavoriteListSort, StatusIsCodeEightAndMissingGoesFirst) {
  ObservableList<FavoriteListModel> list;
  FavoriteListSortViewModel marks;
  QList<FavoriteListModel> fixture;
  // Gives the directions explicitly below instead of asking nextDirection(), so the two sorts do
  // not depend on the marks.
  for (const auto& [name, status] : std::vector<std::pair<QString, std::optional<QString>>>{
           {"a", "Online"}, {"b", std::nullopt}, {"c", "Offline"}}) {
    FavoriteListModel favorite;
    favorite.sn = name;
    favorite.status = status;
    fixture.append(favorite);
  }
  list = fixture;
  marks.favoriteListSort(list, kSortFavoriteStatus, true);
  EXPECT_EQ(namesOf(list), "bca");
  marks.favoriteListSort(list, kSortFavoriteStatus, false);
  EXPECT_EQ(namesOf(list), "bac");
  EXPECT_EQ(marksOf(marks).join(' '), "8down");
}

// "Missing compares equal to anything" breaks transitivity of equivalence;
// the ordering used must be strict (irreflexive, asymmetric, transitive)
// and its incomparability transitive too, in both directions.
TEST(SortOrdering, IsAStrictWeakOrderingOverMissingNumbersAndTexts) {
  // Absent keys and 32 appear twice, so that equivalence is also tried between separate equal
  // keys. The empty text stands beside the absent key because the two are different inputs, and
  // numbers are mixed with texts so that cross-type comparisons are covered as well.
  const std::vector<SortKey> keys{SortKey{},          qint64(-3), qint64(0),     qint64(32),
                                  qint64(32),         QString(),  QString("DE"), QString("de"),
                                  QString("Comcast"), SortKey{}};
  for (const bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    const auto less = [&](const SortKey& a, const SortKey& b) {
      return sortsBefore(a, b, ascending);
    };
    // Two keys are equivalent when neither sorts before the other; this is the relation under
    // which a stable sort keeps the earlier order.
    const auto equivalent = [&](const SortKey& a, const SortKey& b) {
      return !less(a, b) && !less(b, a);
    };
    // Tries all 1000 triples of the ten keys in each direction. The last check is the one a
    // careless rule for absent keys fails: if absent tied with everything, 0 and 32 would both tie
    // with it and so have to tie with each other, yet 0 sorts before 32.
    for (const SortKey& a : keys) {
      EXPECT_FALSE(less(a, a));
      for (const SortKey& b : keys) {
        EXPECT_FALSE(less(a, b) && less(b, a));
        for (const SortKey& c : keys) {
          EXPECT_FALSE(less(a, b) && less(b, c) && !less(a, c));
          EXPECT_FALSE(equivalent(a, b) && equivalent(b, c) && !equivalent(a, c));
        }
      }
    }
  }
}

}  // namespace
}  // namespace kiv::ui
