#include "pages/home/new_version_view/staticIPs_right_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "common/services.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_menu_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_list_widget.h"
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_type_widget.h"

namespace kiv::ui {

StaticIPsRightView::StaticIPsRightView(HomePageController* controller, QWidget* parent)
    : RightPaneView(controller, QStringLiteral("StaticIPsRightView"), parent) {
  auto* column = new QVBoxLayout(contentArea());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabBar_ = new StaticIPsTypeWidget(*controller->navigation, *controller->dialogs, contentArea());
  column->addWidget(tabBar_);
  list_ = new StaticIPsListWidget(controller->chrome, *controller->account, *controller->staticIps,
                                  *controller->portMenu, *controller->pages,
                                  controller->services().clock, contentArea());
  column->addWidget(list_, 1);
}

}  // namespace kiv::ui
