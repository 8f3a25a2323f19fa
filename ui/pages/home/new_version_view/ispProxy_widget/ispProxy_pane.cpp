/*
 * Stacks the tab bar, the selected tab's view and the bottom bar, and switches the view as
 * tabIndex changes. The views come ready made; placing them in layouts and the stack makes them
 * children of this pane's widget tree, which then owns them. The filter bar is the exception: it
 * arrives as a maker function, called once for each of the three list tabs.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

// Between the filter bar and the list's header; the bar grows by itself
// when expanded.
constexpr int kFilterGap = 13;

}  // namespace

IspProxyPane::IspProxyPane(Views views, const QProperty<int>& tabIndex, QWidget* parent)
    : QWidget(parent),
      tabBar_(views.tabBar),
      lineList_(views.lineList),
      todayList_(views.todayList),
      favoriteList_(views.favoriteList),
      bottomBar_(views.bottomBar) {
  setObjectName(QStringLiteral("IspProxyPane"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabBar_);

  tabViews_ = new QStackedWidget(this);
  tabViews_->setObjectName(QStringLiteral("IspProxyTabViews"));
  // The order of these calls sets the page numbers: tab 1 is page 0, and so on up to tab 5 on page
  // 4. Moving one shows the wrong view for its tab.
  tabViews_->addWidget(listTab(QStringLiteral("ProxyListTab"), lineList_, views.filterBar));
  tabViews_->addWidget(listTab(QStringLiteral("TodayListTab"), todayList_, views.filterBar));
  tabViews_->addWidget(listTab(QStringLiteral("FavoriteListTab"), favoriteList_, views.filterBar));
  tabViews_->addWidget(views.autoProxy);
  tabViews_->addWidget(views.apiProxy);
  // Any other tab number shows nothing between the bars.
  tabViews_->addWidget(place("NoTabPlace"));
  layout->addWidget(tabViews_, 1);
  bindCall(
      tabViews_,
      [this, &tabIndex] {
        const int tab = tabIndex.value();
        // Tab 3 gives page 2, the favourites. Tab 0 or 9 gives page kTabCount, which is the empty
        // place as long as kTabCount equals the number of real views added before it.
        const bool known = tab >= 1 && tab <= IspProxyListTypeWidget::kTabCount;
        tabViews_->setCurrentIndex(known ? tab - 1 : IspProxyListTypeWidget::kTabCount);
      },
      tabIndex);

  layout->addWidget(bottomBar_);
}

QWidget* IspProxyPane::listTab(const QString& name, QWidget* list,
                               const FilterBarMaker& filterBar) {
  // Made without a parent; the stack takes ownership when the caller adds it.
  auto* tab = new QWidget();
  tab->setObjectName(name);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(11, 13, 11, 0);
  layout->setSpacing(0);
  // One copy of the filter bar per list tab, all showing the shared texts.
  layout->addWidget(filterBar(tab));
  layout->addSpacing(kFilterGap);
  // The list takes the height left over, so it shrinks when the filter bar expands.
  layout->addWidget(list, 1);
  return tab;
}

QWidget* IspProxyPane::place(const QString& name) {
  auto* empty = new QWidget();
  empty->setObjectName(name);
  return empty;
}

}  // namespace kiv::ui
