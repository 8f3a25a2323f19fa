// How a list spreads its width over its columns: fixed columns keep their
// width, shared ones split the rest, and every column is at least as wide as
// its title when the list has room for all the titles.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProperty>

#include <numeric>

#include "pages/home/new_version_view/ispProxy_widget/list_columns.h"
#include "pages/home/new_version_view/ispProxy_widget/sort_list_header.h"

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
// for its titles as shared, each title still gets its whole text, and with
// the room for it the sort icon too.
TEST(SortListHeader, FitsColumnsToTheirWholeTitles) {
  QProperty<bool> dark{false};
  SortListHeader header({{"Days Remaining"}, {"ProxyIP", 1}, {"City"}}, dark);
  const auto* sortable = header.titleAt(1);
  const int wholeTitle = header.titleAt(0)->fullWidth(false);
  const int withIcon = sortable->fullWidth(true);
  ASSERT_GT(withIcon, sortable->fullWidth(false)) << "the icon takes room";

  const QList<ListColumnWidth> columns{{.share = 1}, {.share = 4}, {.share = 4}};
  const int roomy = 600;
  QList<int> widths = header.fitColumnWidths(columns, roomy);
  EXPECT_GE(widths[0], wholeTitle);
  EXPECT_GE(widths[1], withIcon);
  EXPECT_EQ(sum(widths), roomy);

  // Just enough for the texts: the icons give way first.
  const int tight = wholeTitle + sortable->fullWidth(false) + header.titleAt(2)->fullWidth(false);
  widths = header.fitColumnWidths(columns, tight);
  EXPECT_GE(widths[0], wholeTitle);
  EXPECT_EQ(sum(widths), tight);
}

}  // namespace
}  // namespace kiv::ui
