#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyBottom_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxyTodayList_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_autoProxy_widget.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_favoriteList_view.h"
#include "pages/home/new_version_view/ispProxy_widget/ispProxy_filter_widget.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

constexpr int kBottomBarTopMargin = 12;
// The filter bar's first row; the bar grows by itself when expanded.
// Between the filter bar and the list's header.
constexpr int kFilterGap = 13;

}  // namespace

IspProxyPane::IspProxyPane(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("IspProxyPane"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  tabBar_ = new IspProxyListTypeWidget(
      controller_->chrome, *controller_->today, *controller_->favorites, *controller_->dialogs,
      *controller_->navigation, *controller_->ispProxyTopNavigationViewModel, this);
  layout->addWidget(tabBar_);

  tabViews_ = new QStackedWidget(this);
  tabViews_->setObjectName(QStringLiteral("IspProxyTabViews"));
  lineList_ = new IspProxyListWidget(controller_->chrome, *controller_->account,
                                     *controller_->lines, *controller_->portMenu);
  tabViews_->addWidget(listTab(QStringLiteral("ProxyListTab"), lineList_));
  todayList_ = new IspProxyTodayListWidget(controller_->chrome, *controller_->account,
                                           *controller_->today, *controller_->favorites);
  tabViews_->addWidget(listTab(QStringLiteral("TodayListTab"), todayList_));
  favoriteList_ = new IspProxyFavoriteListView(controller_->chrome, *controller_->account,
                                               *controller_->favorites, *controller_->portBindings,
                                               *controller_->portMenu);
  tabViews_->addWidget(listTab(QStringLiteral("FavoriteListTab"), favoriteList_));
  tabViews_->addWidget(new IspproxyAutoproxyWidget(
      controller_->chrome, *controller_->autoProxy, *controller_->homeSearchViewModel,
      *controller_->menus, *controller_->homeSettingViewModel));
  tabViews_->addWidget(new ApiProxyWidget(controller_->chrome, *controller_->apiLink,
                                          *controller_->homeSearchViewModel, *controller_->menus));
  // Any other tab number shows nothing between the bars.
  tabViews_->addWidget(place("NoTabPlace"));
  layout->addWidget(tabViews_, 1);
  bindCall(
      tabViews_,
      [this] {
        const int tab = controller_->chrome.ispProxyTabIndex.value();
        const bool known = tab >= 1 && tab <= IspProxyListTypeWidget::kTabCount;
        tabViews_->setCurrentIndex(known ? tab - 1 : IspProxyListTypeWidget::kTabCount);
      },
      controller_->chrome.ispProxyTabIndex);

  bottomBar_ =
      new IspProxyBottomWidget(controller_->chrome, *controller_->menus, *controller_->dialogs,
                               *controller_->pages, *controller_->providerData, *controller_->lines,
                               controller_->localAddress, kBottomBarTopMargin, this);
  layout->addWidget(bottomBar_);
}

QWidget* IspProxyPane::listTab(const QString& name, QWidget* list) {
  auto* tab = new QWidget();
  tab->setObjectName(name);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(11, 13, 11, 0);
  layout->setSpacing(0);
  // One copy of the filter bar per list tab, all showing the shared texts.
  layout->addWidget(new IspProxyFilterWidget(
      controller_->chrome, *controller_->menus, *controller_->homeSearchViewModel,
      *controller_->ispProxyFilterViewModel, *controller_->today, controller_->autoRefreshText,
      tab));
  layout->addSpacing(kFilterGap);
  layout->addWidget(list, 1);
  return tab;
}

QWidget* IspProxyPane::place(const QString& name) {
  auto* empty = new QWidget();
  empty->setObjectName(name);
  return empty;
}

}  // namespace kiv::ui
