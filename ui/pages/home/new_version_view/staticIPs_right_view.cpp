/*
 * Fills the content card with the tab bar above the list, without margins or gaps, so both reach
 * the card's edges. The list has the only stretch and takes the height the tab bar leaves.
 */
#include "pages/home/new_version_view/staticIPs_right_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_type_widget.h"

namespace kiv::ui {

StaticIPsRightView::StaticIPsRightView(Kivporxymiantopview* topBar, StaticIPsTypeWidget* tabBar,
                                       StaticIPsListWidget* list, QWidget* parent)
    : RightPaneView(QStringLiteral("StaticIPsRightView"), topBar, parent),
      tabBar_(tabBar),
      list_(list) {
  auto* column = new QVBoxLayout(contentArea());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(tabBar_);
  column->addWidget(list_, 1);
}

}  // namespace kiv::ui
