// The end-of-list watcher of a scrolling list: it fires once within its
// distance of the end and again only after the owner's loading flag has
// turned false.
#include "widget/lazy_load_scroll_view.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollBar>

namespace kiv::ui {
namespace {

TEST(LazyLoadScrollView, FiresOnceNearTheEndUntilTheOwnerHasLoaded) {
  QListWidget list;
  list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (int i = 0; i < 200; ++i) list.addItem(QStringLiteral("row %1").arg(i));
  list.resize(200, 300);
  list.show();
  QScrollBar* bar = list.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100);
  QProperty<bool> loading{false};
  int fired = 0;
  LazyLoadScrollView watcher(
      &list, 20, loading, [&] { ++fired; }, nullptr);

  const struct {
    const char* name;
    int fromEnd;  // pixels between the position and the end
    int firedAfter;
  } steps[] = {{"21 pixels before the end", 21, 0},
               {"20 pixels before the end", 20, 1},
               {"at the end, still loading", 0, 1},
               {"away and back, still loading", 19, 1}};
  for (const auto& step : steps) {
    bar->setValue(bar->maximum() - step.fromEnd);
    EXPECT_EQ(fired, step.firedAfter) << step.name;
  }
  EXPECT_EQ(watcher.status(), LoadingStatus::LOADING);

  loading = true;
  loading = false;
  EXPECT_EQ(watcher.status(), LoadingStatus::STABLE);
  bar->setValue(bar->maximum() - 5);
  EXPECT_EQ(fired, 2) << "re-armed once the owner has loaded";
}

}  // namespace
}  // namespace kiv::ui
