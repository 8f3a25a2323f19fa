#pragma once

// A real root page (MyApp at 1200 x 720, shown) started against the stand-in
// provider on loopback, signed out or with a stored sign-in, with helpers to
// click and point at places of the window as a user would.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

#include "app/my_app.h"
#include "common/macro.h"
#include "http/request_repository.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/view/home_page.h"
#include "sign_in.h"
#include "standin_provider.h"
#include "support/ports.h"
#include "utils/local_storage.h"
#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {

using test::waitUntil;

class RootPageTest : public ::testing::Test {
 public:
  static constexpr char kUser[] = "alice@example.com";
  static constexpr char kPassword[] = "secret-pw";

  void TearDown() override { root_.reset(); }

  // Builds and shows the root page; with `signedIn` a sign-in is stored
  // first, so the start signs in by itself. Waits until the start-up's
  // requests are answered.
  void start(bool signedIn, const TextLocale& locale = englishLocale()) {
    ASSERT_TRUE(store_.isValid());
    root_ = std::make_unique<MyApp>(AppOptions{.settingsFile = store_.path() + "/settings.ini",
                                               .ports = {kEngineApiPort, test::freeUdpPort()}});
    if (signedIn) storeSignIn();
    root_->resize(1200, 720);
    root_->build(locale);
    root_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root_.get()));
    page_ = root_->homePage();
    c_ = page_->controller();
    ASSERT_TRUE(waitUntil(
        [&] { return c_->providerData->configModel().value().flush_country.has_value(); }));
    if (signedIn) {
      // The bulletins come last after a sign-in; they raise the notice card.
      ASSERT_TRUE(waitUntil([&] {
        return c_->account->isLogin().value() &&
               c_->chrome.isOpen(RootPageChrome::Overlay::NoticeCard).value();
      }));
    }
  }

  // A left click at a point of the window, through the window system, so
  // the widget under the point gets it (or, when it does not take it, its
  // parents).
  // A toast over the point takes the click (it dismisses the toast): as a
  // customer would, the click waits until no toast covers the point.
  void clickAt(QPoint point) {
    OverlayWidget* overlay = root_->overlay();
    EXPECT_TRUE(waitUntil([&] {
      return overlay->mode() != OverlayWidget::Mode::Toast ||
             !overlay->mask().contains(overlay->mapFrom(root_.get(), point));
    }));
    QTest::mouseClick(root_->windowHandle(), Qt::LeftButton, {}, point);
  }
  void clickOn(QWidget* widget, QPoint at = {}) {
    ASSERT_NE(widget, nullptr);
    clickAt(widget->mapTo(root_.get(), at.isNull() ? widget->rect().center() : at));
  }
  void pointAt(QWidget* widget) {
    QTest::mouseMove(root_->windowHandle(), widget->mapTo(root_.get(), widget->rect().center()));
  }

  template <class Widget = QWidget>
  Widget* find(const char* name) const {
    return root_->findChild<Widget*>(QString::fromLatin1(name));
  }
  // The widget of that name that is on screen: panes and tabs hold widgets
  // of the same names, and only one of them shows.
  QWidget* onScreen(const char* name) const {
    for (QWidget* widget : root_->findChildren<QWidget*>(QString::fromLatin1(name))) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  QWidget* view(Layer layer) const { return page_->layerView(layer); }
  // Where a widget lies in the window.
  QRect placeOf(const QWidget* widget) const {
    return QRect(widget->mapTo(root_.get(), QPoint(0, 0)), widget->size());
  }

  test::StandinProvider provider_;
  QTemporaryDir store_;
  std::unique_ptr<MyApp> root_;
  HomePage* page_ = nullptr;
  HomePageController* c_ = nullptr;

 private:
  void storeSignIn() {
    test::storeSignIn(root_->services().repository, root_->services().storage, kUser, kPassword);
  }
};

}  // namespace kiv::ui
