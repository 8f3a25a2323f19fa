#include "pages/home/view/home_page.h"

#include "common/instance_registry.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/login/view/login_page.h"

namespace kiv::ui {

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HomePage"));
  setAutoFillBackground(true);
  controller_ = InstanceRegistry::global().find<HomePageController>();
  connect(controller_, &HomePageController::loginPageRequested, this, &HomePage::openLoginPage);
}

LoginPage* HomePage::loginPage() const { return loginPage_.data(); }

void HomePage::openLoginPage() {
  // Several flows may ask at once while nobody is signed in: one dialog.
  if (loginPage_) return;
  QWidget* root = parentWidget() != nullptr ? parentWidget() : this;
  loginPage_ = LoginPage::open(controller_, root);
}

}  // namespace kiv::ui
