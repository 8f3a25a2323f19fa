#include "app/my_app.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/overlay_widget.h"
#include "app/window_effects.h"
#include "common/initial_binding.h"
#include "lang/translation_mgr.h"
#include "pages/home/view/home_page.h"
#include "widget/dialog_host.h"

namespace kiv::ui {

MyApp::MyApp(const AppOptions& options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MyApp"));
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

void MyApp::initConfig() {
  if (overlay_ == nullptr) return;
  OverlayStyle style;
  style.indicatorSize = 45;
  style.cornerRadius = 10;
  style.background = QColor(0, 0, 0, 220);
  style.foreground = Qt::white;
  style.toastMilliseconds = 2000;
  overlay_->setStyle(style);
}

void MyApp::build(const TextLocale& startLocale) {
  startLocale_ = startLocale;
  TranslationMgr::install(startLocale_);
  InitialBinding::dependencies(registry_, services());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  homePage_ = new HomePage(registry_, *dialogs_, this);
  layout->addWidget(homePage_);
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void MyApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (overlay_ != nullptr) overlay_->setGeometry(rect());
}

}  // namespace kiv::ui
