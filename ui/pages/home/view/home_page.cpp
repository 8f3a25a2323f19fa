#include "pages/home/view/home_page.h"

#include <QVBoxLayout>

#include "common/instance_registry.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/new_version_view/kivProxy_view.h"
#include "pages/login/view/login_page.h"
#include "widget/dialog_host.h"

namespace kiv::ui {

HomePage::HomePage(InstanceRegistry& registry, DialogHost& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("HomePage"));
  setAutoFillBackground(true);
  controller_ = registry.find<HomePageController>();
  // The main view is the bottom layer and fills the page.
  auto* layers = new QVBoxLayout(this);
  layers->setContentsMargins(0, 0, 0, 0);
  layers->addWidget(new KivProxyView(controller_, this));
  registerDialogs();
}

void HomePage::registerDialogs() {
  dialogs_.registerDialog(DialogKind::SignIn, [this] {
    return DialogHost::Dialog{
        new LoginPage(controller_), {LoginPage::kWidth, LoginPage::kHeight}, true};
  });
}

LoginPage* HomePage::loginPage() const {
  return qobject_cast<LoginPage*>(dialogs_.cardOf(DialogKind::SignIn));
}

}  // namespace kiv::ui
