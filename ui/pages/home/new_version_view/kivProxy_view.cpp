#include "pages/home/new_version_view/kivProxy_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/new_version_view/ispProxy_right_view.h"
#include "pages/home/new_version_view/kivProxy_left_view.h"
#include "pages/home/new_version_view/setting_right_view.h"
#include "pages/home/new_version_view/staticIPs_right_view.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "widget/bindings.h"

namespace kiv::ui {

KivProxyView::KivProxyView(KIVProxyLeftView* leftView, LeftNavigationViewModel& navigation,
                           Panes panes, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("KivProxyView"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(leftView);

  // The panes sit 10 from the window's top, right and bottom edges; the
  // left column needs no gap, its items keep clear of the panes themselves.
  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, kMargin, kMargin, kMargin);
  const auto addPane = [&](QWidget* pane, QProperty<bool>& shown) {
    bindVisible(pane, shown);
    column->addWidget(pane);
  };
  addPane(panes.ispProxy, navigation.showIspProxyPane);
  addPane(panes.staticIPs, navigation.showStaticIPsPane);
  addPane(panes.setting, navigation.showSettingPane);
  row->addLayout(column, 1);
}

}  // namespace kiv::ui
