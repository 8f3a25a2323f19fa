// How a list spreads its width over its columns: fixed columns keep their
// width, shared ones split the rest, and every column is at least as wide as
// its title when the list has room for all the titles; and, in the window,
// the three list headers show every title whole with its sort icon.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProperty>
#include <QToolButton>

#include <numeric>

#include "lang/translation_mgr.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_favoriteList_view.h"
#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"
#include "support/list_header_checks.h"
#include "support/root_page_fixture.h"
#include "support/today_list_probe.h"
#include "widget/list_row_cell.h"

namespace kiv::ui {
namespace {

int sum(const QList<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }

TEST(ListColumnWidths, SpreadTheWidthAsAskedAndHonourLeastWidthsThatFit) {
  struct Case {
    const char* name;
    QList<ListColumnWidth> columns;
    int width;
    QList<int> expected;
  };
  const Case cases[] = {
      {"shares split what the fixed columns leave",
       {{.fixed = 100}, {.share = 1}, {.share = 3}},
       500,
       {100, 100, 300}},
      {"the rounding remainder goes to the last shared column",
       {{.share = 1}, {.share = 1}, {.share = 1}, {.fixed = 10}},
       110,
       {33, 33, 34, 10}},
      {"a fixed column grows to its least",
       {{.fixed = 40, .least = 60}, {.share = 1}},
       300,
       {60, 240}},
      {"a shared column below its least takes it; the others share the rest",
       {{.share = 1, .least = 150}, {.share = 1}, {.share = 2}},
       400,
       {150, 83, 167}},
      {"a shared column above its least keeps its share",
       {{.share = 1, .least = 50}, {.share = 1}},
       400,
       {200, 200}},
      {"leasts that do not all fit are ignored",
       {{.fixed = 40, .least = 300}, {.share = 1, .least = 300}},
       400,
       {40, 360}},
      {"no shared column leaves the rest empty", {{.fixed = 50}, {.fixed = 70}}, 400, {50, 70}},
  };
  for (const Case& c : cases) {
    const QList<int> widths = listColumnWidths(c.columns, c.width);
    EXPECT_EQ(widths, c.expected) << c.name;
    if (std::any_of(c.columns.begin(), c.columns.end(), [](auto& k) { return k.share > 0; })) {
      EXPECT_EQ(sum(widths), c.width) << c.name;
    }
  }
}

// The header measures its titles in their own font: in a list too narrow
// for its titles as shared, each title still gets its whole text, on one
// line with its sort icon, else on two lines with it; a column's own least
// width and a bound port always count; a whole time only while there is
// room for it; and only then do icons give way.
TEST(SortListHeader, FitsColumnsToTheirWholeTitles) {
  QProperty<bool> dark{false};
  SortListHeader header({{"Days Remaining"}, {"Extract Time", 1}, {"City"}}, dark);
  const SortTitle* plain = header.titleAt(0);
  const SortTitle* sortable = header.titleAt(1);
  ASSERT_GT(sortable->leastWidth(1, true), sortable->leastWidth(1, false)) << "the icon's room";
  ASSERT_LT(plain->leastWidth(2, false), plain->leastWidth(1, false)) << "two lines are narrower";

  const char* time = "12-31 23:59:59";
  const QList<ListColumnWidth> columns{{.share = 1},
                                       {.share = 4},
                                       {.share = 4, .least = 150},
                                       {.share = 1, .whole = kWidestPort},
                                       {.share = 1, .roomFor = time}};
  const int port = ListRowCell::cellWidthForText(kWidestPort, header.fontMetrics());
  const int wholeTime = ListRowCell::cellWidthForText(time, header.fontMetrics());
  const struct {
    const char* name;
    int lines;
    bool icon;
    bool roomy;
  } ways[] = {{"one line with the icon, the whole time", 1, true, true},
              {"two lines with the icon, the whole time", 2, true, true},
              {"two lines with the icon, the time cut", 2, true, false},
              {"two lines without the icon", 2, false, false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const int width = plain->leastWidth(way.lines, false) +
                      sortable->leastWidth(way.lines, way.icon) + 150 + port +
                      (way.roomy ? wholeTime : 0);
    const QList<int> widths = header.fitColumnWidths(columns, width, header.fontMetrics());
    EXPECT_GE(widths[0], plain->leastWidth(way.lines, false));
    EXPECT_GE(widths[1], sortable->leastWidth(way.lines, way.icon));
    EXPECT_GE(widths[2], 150) << "what the cells need";
    EXPECT_GE(widths[3], port) << "a whole port";
    if (way.roomy) {
      EXPECT_GE(widths[4], wholeTime) << "a whole time";
    }
    EXPECT_EQ(sum(widths), width);
  }
}

// At the window's size (1200 x 720) and in every language, as each header
// lays its titles out: every title whole on at most two lines, inside its
// column, with every sortable title's icon beside its text, also in the
// today list at its narrowest, with both tags.
class ListHeadersInTheWindow : public RootPageTest {};

TEST_F(ListHeadersInTheWindow, ShowEveryTitleWholeWithItsSortIcon) {
  start(true);
  const auto headerOf = [this](int tab) -> SortListHeader* {
    switch (tab) {
      case 1:
        return root_->findChild<IspProxyListWidget*>()->header();
      case 2:
        return root_->findChild<IspProxyTodayListWidget*>()->header();
      default:
        return root_->findChild<IspProxyFavoriteListView*>()->header();
    }
  };
  const struct {
    const char* name;
    int tab;
    bool bothTags;
  } lists[] = {{"line list", 1, false},
               {"today list", 2, false},
               {"today list with both tags", 2, true},
               {"favourites", 3, false}};
  const TextLocale locales[] = {{"en", ""}, {"zh", "tw"}, {"vi", ""}, {"id", ""}};
  for (const TextLocale& locale : locales) {
    TranslationMgr::updateLocale(locale);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (const auto& list : lists) {
      today_probe::markBothTags(*c_, list.bothTags);
      c_->navigation->ispProxyTopNavigationClick(list.tab, false);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      SortListHeader* header = headerOf(list.tab);
      ASSERT_TRUE(header->isVisible());
      SCOPED_TRACE(testing::Message() << locale.languageCode.toStdString() << " " << list.name);
      test::expectTitlesWhole(*header);
    }
  }
  today_probe::markBothTags(*c_, false);
  TranslationMgr::updateLocale(englishLocale());
}

}  // namespace
}  // namespace kiv::ui
