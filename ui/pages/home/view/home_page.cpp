#include "pages/home/view/home_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

#include "common/instance_registry.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/new_version_view/ispProxy_widget/insufficient_ip_balance_dialog.h"
#include "pages/home/new_version_view/kivProxy_view.h"
#include "pages/home/view/auto_proxy_pause_confirm_view.h"
#include "pages/home/view/home_page_dialogs.h"
#include "pages/home/view/home_page_panes.h"
#include "pages/home/view/return_ip_result_dialog.h"
#include "pages/login/view/login_page.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"

namespace kiv::ui {

HomePage::HomePage(InstanceRegistry& registry, DialogHost& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("HomePage"));
  setAutoFillBackground(true);
  controller_ = registry.find<HomePageController>();

  // The bottom layer: the main view.
  mainView_ = makeMainView(*controller_, this);

  for (const LayerRow& row : homePageLayers()) {
    if (row.make != nullptr) fillSlot(row.layer, row.make(*controller_, this));
  }
  // Some menus move with the language and with the filter bar's second row.
  bindCall(
      this, [this] { placeLayers(); }, controller_->chrome.languageCode(),
      controller_->chrome.isFilterExpanded());
  registerDialogs();
}

QWidget* HomePage::layerView(Layer layer) const { return views_[static_cast<size_t>(layer)]; }

void HomePage::fillSlot(Layer layer, QWidget* view) {
  const auto index = static_cast<size_t>(layer);
  delete views_[index];
  views_[index] = view;
  view->setParent(this);
  // Under the nearest layer above it that has a view; else on top.
  QWidget* above = nullptr;
  for (size_t i = index + 1; i < views_.size() && above == nullptr; ++i) above = views_[i];
  if (above != nullptr) {
    view->stackUnder(above);
  } else {
    view->raise();
  }
  const QProperty<bool>& flag = isShown(controller_->chrome, layerRow(layer).flag);
  bindCall(
      view,
      [this, view, layer, &flag] {
        // Placed before it shows, with the texts and the window of now.
        if (flag.value()) place(layer);
        view->setVisible(flag.value());
      },
      flag);
}

void HomePage::place(Layer layer) {
  QWidget* view = layerView(layer);
  if (view != nullptr) view->setGeometry(layerRow(layer).place(*controller_, size(), *view));
}

void HomePage::placeLayers() {
  mainView_->setGeometry(rect());
  for (const LayerRow& row : homePageLayers()) place(row.layer);
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLayers();
}

void HomePage::changeEvent(QEvent* event) {
  // The overlays relabel after the page hears of the new language; heights
  // that follow their texts are measured once they have, and menus placed
  // once their openers stand where the new texts put them.
  if (event->type() == QEvent::LanguageChange) {
    QTimer::singleShot(0, this, [this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      placeLayers();
    });
  }
  QWidget::changeEvent(event);
}

// The background tap: a press that no control took comes here; released
// over the page, it closes every menu and location drop-down (never a
// dialog, the activity pop-up, the partners panel or the notice card).
void HomePage::mousePressEvent(QMouseEvent* event) {
  event->setAccepted(event->button() == Qt::LeftButton);
}

void HomePage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    controller_->menus->closeAllPopupView();
  }
}

void HomePage::registerDialogs() {
  dialogs_.registerDialog(DialogKind::SignIn, [this] {
    return DialogHost::Dialog{new LoginPage(controller_->chrome, controller_->accountDialogs,
                                            controller_->dialogFields, *controller_->account,
                                            *controller_->dialogs),
                              {LoginPage::kWidth, LoginPage::kHeight},
                              true};
  });
  dialogs_.registerDialog(DialogKind::AutoProxyPauseConfirm, [this] {
    // Made inside the page so that the theme sizes it before it is measured.
    auto* card = new AutoProxyPauseConfirmView(controller_->chrome, this);
    card->ensurePolished();
    return DialogHost::Dialog{
        card, {AutoProxyPauseConfirmView::kWidth, card->preferredHeight()}, true};
  });
  registerAccountDialogs(dialogs_, controller_);
  registerInsufficientIpBalanceDialog(dialogs_, controller_->chrome, *controller_->pages);
  registerReturnIpResultDialog(dialogs_, controller_->chrome);
}

LoginPage* HomePage::loginPage() const {
  return qobject_cast<LoginPage*>(dialogs_.cardOf(DialogKind::SignIn));
}

}  // namespace kiv::ui
