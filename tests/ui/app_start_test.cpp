// The user interface's start inside a host window: window, root page,
// overlay, stored language and the initial bindings.
#include "app/app_start.h"
#include "app/my_app.h"
#include "channels/channel_hub.h"
#include "common/base_get_controller.h"
#include "common/instance_registry.h"
#include "common/services.h"
#include "http/request_repository.h"
#include "initial_binding.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/view/home_page.h"
#include "plugin/s5_proxy_plugin.h"
#include "support/test_services.h"
#include "utils/local_storage.h"
#include "utils/platform/device_info.h"
#include "utils/start_locale.h"
#include "widget/overlay_widget.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace kiv::ui;

// A root page on a settings file of its own.
class Root {
 public:
  // The settings path is built from folder_, so the directory must exist before app_ is
  // constructed. A file of its own keeps one test's stored values out of the next.
  Root() : app_(AppOptions{.settingsFile = folder_.path() + "/settings.ini"}) {}
  MyApp& operator*() { return app_; }
  MyApp* operator->() { return &app_; }

 private:
  // Members are built in the order they are declared and destroyed in reverse. The folder
  // therefore exists before the page reads its path and is removed only after the page is gone;
  // swapping the two lines would break both.
  QTemporaryDir folder_;
  MyApp app_;
};

TEST(StartApplication, BuildsTheRootPageIntoAShown1200By720Window) {
  QMainWindow window;
  kiv::channels::ChannelHub hub;
  ASSERT_TRUE(startApplication({&window, &hub}));

  auto* root = qobject_cast<MyApp*>(window.centralWidget());
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->findChild<HomePage*>("HomePage"), nullptr);
  EXPECT_EQ(root->startLocale(), englishLocale());
  // The root page looks the home controller up, which starts the user
  // interface through the services' repository.
  EXPECT_TRUE(root->registry().isCreated<HomePageController>());
  // Compares addresses: the controller must use the very repository object of the root's services,
  // not an equal one.
  EXPECT_EQ(root->homePage()->controller()->request, &root->services().repository);
  // The engine is started through the host's channels.
  bool answered = false;
  // The handler is put on the hub after the start, so the call below must reach whatever is
  // registered under this name at the time. It has to reply, as the caller's side is given an
  // answer only through the callback.
  hub.setHandler("s5_proxy_plugin",
                 [&](const QString&, const QVariant&, kiv::channels::ReplyCallback reply) {
                   answered = true;
                   reply(kiv::channels::ChannelReply::success(QString()));
                 });
  root->services().channel.closeProxy();
  // The call may arrive later through the event loop, so it is waited for. The limit is generous
  // for a slow machine; a normal run goes on as soon as the flag is set.
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));

  EXPECT_EQ(window.size(), QSize(1200, 720));
  EXPECT_EQ(window.minimumSize(), QSize(1200, 720));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 10000));
  LaunchAtLogin& launch = root->services().device.launchAtLogin();
  // Switched on, read back and switched off again in this order, so the machine is not left with
  // the entry. These checks do not stop the test on failure, which lets the last one still run.
  EXPECT_TRUE(launch.enable());
  EXPECT_TRUE(launch.isEnabled());
  EXPECT_TRUE(launch.disable());

  // takeCentralWidget() hands ownership over, so the page has to be deleted here. Left in the
  // window it would outlive the hub, because locals are destroyed in reverse order and the hub
  // goes before the window.
  delete window.takeCentralWidget();
}

TEST(StartApplication, RefusesWithoutAWindow) {
  // A working hub is passed, so the missing window is the one reason left for the refusal.
  kiv::channels::ChannelHub hub;
  EXPECT_FALSE(startApplication({nullptr, &hub}));
}

struct LocaleCase {
  // Also becomes the end of the test's name, where GoogleTest accepts just letters, digits and
  // underscores.
  const char* name;
  // Without a value the setting is not written at all. That is a different case from a text that
  // cannot be read, such as "zh_tw", though both end in English.
  std::optional<QString> stored;
  TextLocale expected;
};
// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const LocaleCase& c) { return out << c.name; }

class StartLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(StartLocale, ComesFromTheStoredLanguage) {
  kiv::test::TestServices services;
  // The store is filled before the locale is read, through the same services, so the value takes
  // the path of a real stored setting.
  if (GetParam().stored) services.store().setText("LanguageModel", *GetParam().stored);
  EXPECT_EQ(readStartLocale(services.storage()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartLocale,
    ::testing::Values(
        LocaleCase{"nothing_stored", std::nullopt, {"en", ""}},
        LocaleCase{"traditional_chinese",
                   QString(R"({"name":"中文繁體","languageCode":"zh","countryCode":"tw"})"),
                   {"zh", "tw"}},
        LocaleCase{"english",
                   QString(R"({"name":"English","languageCode":"en","countryCode":""})"),
                   {"en", ""}},
        LocaleCase{"not_json", QString("zh_tw"), {"en", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MyApp, ShowsTheTextsOfItsStartLocale) {
  {
    // The inner block ends the first page before the second is built. The texts are looked up
    // through a free function, so the English half also shows that nothing of the Chinese start is
    // left over.
    Root root;
    root->build({"zh", "tw"});
    EXPECT_EQ(trKey("Log Out"), QString::fromUtf8("退出"));
  }
  Root english;
  english->build(englishLocale());
  EXPECT_EQ(trKey("Log Out"), "Log Out");
}

TEST(Overlay, ToastsShowOverTheRootPageAndGoAwayByThemselves) {
  Root root;
  root->resize(1200, 720);
  root->build(englishLocale());
  // The page has to be shown, because a child widget counts as visible only when its ancestors
  // are. The size is set before it so that the overlay has a definite area to cover.
  root->show();
  OverlayWidget* overlay = root->overlay();
  Effects& effects = root->services().effects;
  EXPECT_EQ(overlay->style().toastMilliseconds, 2000);
  EXPECT_EQ(overlay->style().indicatorSize, 45);

  effects.showLoading();
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Loading);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry(), root->rect());

  // The error arrives while the loading is still up and takes its place at once, without a
  // dismissLoading() in between.
  effects.showErrorOverlay("Connection timed out!");
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Toast);
  EXPECT_EQ(overlay->toastKind(), ToastKind::Error);
  EXPECT_EQ(overlay->text(), "Connection timed out!");
  // The toast is set to 2000 ms; the limit is ten times that, so a slow machine does not fail the
  // test. The wait ends as soon as the overlay is hidden.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 20000));
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Hidden);

  effects.showLoading("Loading");
  // A loading has no time of its own to run out. It goes at this call, and the overlay is checked
  // right away without waiting.
  effects.dismissLoading();
  EXPECT_FALSE(overlay->isVisible());
}

// A toast is never lost under a loading indicator: once that loading ends
// it shows again; a toast that came after it, or a tap that dismissed it
// first, is what counts.
TEST(Overlay, AToastCoveredByALoadingShowsAgainWhenTheLoadingEnds) {
  Root root;
  root->resize(1200, 720);
  root->build(englishLocale());
  root->show();
  OverlayWidget* overlay = root->overlay();
  Effects& effects = root->services().effects;
  // Mode and text are compared together, since a toast and a loading share the one text() of the
  // overlay.
  const auto shows = [&](OverlayWidget::Mode mode, const QString& text) {
    return overlay->mode() == mode && overlay->text() == text;
  };

  effects.showError("Data parsing error");
  effects.showLoading();
  // The loading was started without a text, so text() must be empty: the covered toast is kept
  // aside and does not show through.
  EXPECT_TRUE(shows(OverlayWidget::Mode::Loading, ""));
  effects.dismissLoading();
  EXPECT_TRUE(shows(OverlayWidget::Mode::Toast, "Data parsing error"));
  EXPECT_EQ(overlay->toastKind(), ToastKind::Error);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 20000))
      << "for the rest of its time only";

  effects.showInfo("first");
  effects.showLoading();
  // Comes while "first" is covered. It becomes the toast on show, and the end of the loading must
  // neither hide it nor bring "first" back.
  effects.showSuccess("second");
  effects.dismissLoading();
  EXPECT_TRUE(shows(OverlayWidget::Mode::Toast, "second")) << "the newer toast stays";

  // The toast is dismissed before the loading starts, so there is nothing to bring back when it
  // ends and the mode must be Hidden.
  overlay->dismiss();  // a tap
  effects.showLoading();
  effects.dismissLoading();
  EXPECT_EQ(overlay->mode(), OverlayWidget::Mode::Hidden) << "a dismissed toast stays away";
}

// A controller that, like the home controller, reaches the provider through
// the services' repository.
class SampleController : public BaseGetController {
 public:
  using BaseGetController::BaseGetController;
  // Counts the onInit() calls, which lets the test tell one initialisation from one per lookup.
  int inits = 0;
  void onInit() override { ++inits; }
};

TEST(InitialBinding, CreatesOnFirstLookupAndSharesTheRepository) {
  // Declared before the registry so that it is destroyed after it: the controllers hold a
  // reference to the repository in these services.
  kiv::test::TestServices services;
  InstanceRegistry registry;
  InitialBinding::dependencies(registry, services.services());
  registry.lazyPut<SampleController>(
      [&] { return std::make_unique<SampleController>(services.services().repository); });
  EXPECT_TRUE(registry.isRegistered<HomePageController>());
  // Registering stores the factory and runs nothing, so the controller is known but not yet made.
  EXPECT_FALSE(registry.isCreated<SampleController>());

  auto* controller = registry.find<SampleController>();
  ASSERT_NE(controller, nullptr);
  // The first lookup runs the factory and then onInit(), once. The second lookup below returns the
  // same object and must leave the count at 1.
  EXPECT_EQ(controller->inits, 1);
  EXPECT_EQ(controller->request, &services.services().repository);
  EXPECT_EQ(registry.find<SampleController>(), controller);
  EXPECT_EQ(controller->inits, 1);
  // Takes away the registrations as well as the instances, so the controller is no longer known
  // afterwards and would have to be registered again.
  registry.reset();
  EXPECT_FALSE(registry.isRegistered<HomePageController>());
}

}  // namespace
