#include "app/my_app.h"

#include "app/overlay_widget.h"
#include "common/initial_binding.h"
#include "common/instance_registry.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "utils/overlay.h"
#include "widget/bindings.h"
#include "widget/theme_palette.h"
#include "widget/theme_style_sheet.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace kiv::ui {

MyApp::MyApp(TextLocale startLocale, QWidget* parent)
    : QWidget(parent), startLocale_(std::move(startLocale)) {
  setObjectName(QStringLiteral("MyApp"));
  // The window colour comes from the style sheet, which only draws the
  // background of widgets that ask for it.
  setAttribute(Qt::WA_StyledBackground, true);
}

MyApp::~MyApp() {
  if (Overlay::presenter() == overlay_) Overlay::setPresenter(nullptr);
  // The views go before the controllers whose state they show.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  homePage_ = nullptr;
  overlay_ = nullptr;
  // The controllers hold widgets' state and timers; end them while the
  // application still runs rather than at process exit.
  InstanceRegistry::global().reset();
}

void MyApp::initConfig(bool isDark) {
  if (overlay_ == nullptr) return;
  OverlayStyle style;
  style.indicatorSize = 45;
  style.cornerRadius = 10;
  style.background = themeColor(ThemeColor::ToastBackground, isDark);
  style.foreground = themeColor(ThemeColor::ToastForeground, isDark);
  style.toastMilliseconds = 2000;
  overlay_->setStyle(style);
}

void MyApp::applyTheme(bool isDark) {
  setStyleSheet(themeStyleSheet(isDark));
  initConfig(isDark);
}

void MyApp::build() {
  overlay_ = new OverlayWidget(this);
  initConfig();
  Overlay::setPresenter(overlay_);

  TranslationMgr::install(startLocale_);
  InitialBinding::dependencies(InstanceRegistry::global());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  homePage_ = new HomePage(this);
  layout->addWidget(homePage_);
  // The theme is never stored: every start is light until the flag changes.
  HomePageController* controller = homePage_->controller();
  bindCall(
      this, [this, controller] { applyTheme(controller->isDark.value()); }, controller->isDark);
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void MyApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (overlay_ != nullptr) overlay_->setGeometry(rect());
}

}  // namespace kiv::ui
