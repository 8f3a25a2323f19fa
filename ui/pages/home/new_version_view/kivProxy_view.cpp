#include "pages/home/new_version_view/kivProxy_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/ispProxy_right_view.h"
#include "pages/home/new_version_view/kivProxy_left_view.h"
#include "pages/home/new_version_view/setting_right_view.h"
#include "pages/home/new_version_view/staticIPs_right_view.h"
#include "widget/bindings.h"

namespace kiv::ui {

KivProxyView::KivProxyView(HomePageController* controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("KivProxyView"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new KIVProxyLeftView(controller->chrome, *controller->pages, *controller->dialogs,
                                      *controller->navigation, *controller->leftNavigationViewModel,
                                      controller->version, this));

  // The panes sit 10 from the window's top, right and bottom edges; the
  // left column needs no gap, its items keep clear of the panes themselves.
  auto* panes = new QVBoxLayout();
  panes->setContentsMargins(0, kMargin, kMargin, kMargin);
  LeftNavigationViewModel* navigation = controller->leftNavigationViewModel;
  const auto addPane = [&](QWidget* pane, QProperty<bool>& shown) {
    bindVisible(pane, shown);
    panes->addWidget(pane);
  };
  addPane(new IspProxyRightView(controller, this), navigation->showIspProxyPane);
  addPane(new StaticIPsRightView(controller, this), navigation->showStaticIPsPane);
  addPane(new SettingRightView(controller, this), navigation->showSettingPane);
  row->addLayout(panes, 1);
}

}  // namespace kiv::ui
