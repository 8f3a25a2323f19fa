#include "app/my_app.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/window_effects.h"
#include "initial_binding.h"
#include "lang/translation_mgr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"
#include "widget/theme_palette.h"
#include "widget/theme_style_sheet.h"

namespace kiv::ui {

MyApp::MyApp(const AppOptions& options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MyApp"));
  // The window colour comes from the style sheet, which only draws the
  // background of widgets that ask for it.
  setAttribute(Qt::WA_StyledBackground, true);
  overlay_ = new OverlayWidget(this);
  initConfig();
  dialogs_ = new DialogHost(this);
  effects_ = std::make_unique<WindowEffects>(overlay_, dialogs_);
  services_ = std::make_unique<AppServices>(*effects_, options);
}

MyApp::~MyApp() {
  // The views go before the controllers whose state they show, the
  // controllers (with their timers) before the services they use.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  homePage_ = nullptr;
  overlay_ = nullptr;
  registry_.reset();
  services_.reset();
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

void MyApp::build(const TextLocale& startLocale) {
  startLocale_ = startLocale;
  TranslationMgr::install(startLocale_);
  InitialBinding::dependencies(registry_, services());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  homePage_ = new HomePage(registry_, *dialogs_, this);
  layout->addWidget(homePage_);
  // The theme is never stored: every start is light until the flag changes.
  HomePageController* controller = homePage_->controller();
  bindCall(
      this, [this, controller] { applyTheme(controller->chrome.isDark().value()); },
      controller->chrome.isDark());
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void MyApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (overlay_ != nullptr) overlay_->setGeometry(rect());
}

}  // namespace kiv::ui
