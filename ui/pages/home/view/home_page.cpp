#include "pages/home/view/home_page.h"

#include "common/instance_registry.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/account_dialogs.h"
#include "pages/login/view/login_page.h"
#include "widget/dialog_host.h"

namespace kiv::ui {

HomePage::HomePage(InstanceRegistry& registry, DialogHost& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("HomePage"));
  setAutoFillBackground(true);
  controller_ = registry.find<HomePageController>();
  registerDialogs();
}

void HomePage::registerDialogs() {
  dialogs_.registerDialog(DialogKind::SignIn, [this] {
    return DialogHost::Dialog{
        new LoginPage(controller_), {LoginPage::kWidth, LoginPage::kHeight}, true};
  });
  registerAccountDialogs(dialogs_, controller_);
}

LoginPage* HomePage::loginPage() const {
  return qobject_cast<LoginPage*>(dialogs_.cardOf(DialogKind::SignIn));
}

}  // namespace kiv::ui
