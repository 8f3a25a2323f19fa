#include "pages/home/new_version_view/right_pane_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "common/services.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/kivProxy_top_view.h"

namespace kiv::ui {

RightPaneView::RightPaneView(HomePageController* controller, const QString& name, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  topBar_ = new Kivporxymiantopview(
      controller_->chrome, *controller_->account, *controller_->menus, *controller_->pages,
      *controller_->dialogs, *controller_->providerData, controller_->services().images, this);
  column->addWidget(topBar_);
  content_ = new QFrame(this);
  content_->setObjectName(QStringLiteral("PaneContent"));
  column->addWidget(content_, 1);
}

}  // namespace kiv::ui
