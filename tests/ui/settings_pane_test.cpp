// The settings pane in the real root page, against the stand-in provider:
// launch at login as an autostart entry in the test's own configuration
// folder, the port range typed and used, the country limit checked against
// every known country, the freeze time across a restart, and the default
// billing model with its option list under the selector.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/new_version_view/setting_right_view.h"
#include "pages/home/new_version_view/setting_widget/setting_launch_widget.h"
#include "support/qstring_printer.h"
#include "support/root_page_fixture.h"
#include "utils/platform/device_info.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {
namespace {

// Drives the pane as a user would, with key presses and clicks, and then reads the result from the
// toast, the storage and the view models. A test calls open() first, since pane_ and the fields
// exist only once the page is built.
class SettingsPaneTest : public RootPageTest {
 protected:
  // Starts the page of a signed-in user (signed out, the sign-in dialog
  // would cover the pane) and shows the settings pane as its navigation
  // item does.
  void open() {
    start(true);
    c_->navigation->selectPane(LeftNavigationViewModel::Setting);
    pane_ = find<SettingRightView>("SettingRightView");
    ASSERT_NE(pane_, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pane_->isVisible(); }));
    // The start's last request with the loading overlay would take a toast
    // of the pane away with it.
    ASSERT_TRUE(
        waitUntil([&] { return root_->overlay()->mode() != OverlayWidget::Mode::Loading; }));
  }

  QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
  // Types with key events, so that the field's own corrections run after each character as they do
  // for a user. An empty text leaves the field cleared.
  void retype(const char* name, const QString& text) {
    QLineEdit* edit = field(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  // Presses the button and gives the toast it raised, as "kind:text"; a
  // plain toast as "text:".
  QString press(const char* button) {
    OverlayWidget* overlay = root_->overlay();
    // Clears an earlier toast first, so that it can't be taken for the answer to this click.
    // Without a new toast the result is an empty string, which matches none of the expected texts.
    overlay->dismiss();
    clickOn(find<QPushButton>(button));
    if (overlay->mode() != OverlayWidget::Mode::Toast) return {};
    const ToastKind kind = overlay->toastKind();
    const char* prefix = kind == ToastKind::Success ? "success:"
                         : kind == ToastKind::Text  ? "text:"
                                                    : "info:";
    return QLatin1String(prefix) + overlay->text();
  }
  // Asks root_ each time, so it also reaches the storage of a page built by a second open().
  LocalStorage& storage() { return root_->services().storage; }

  // Belongs to the page in root_. After root_.reset() it must not be used until open() has looked
  // it up again.
  SettingRightView* pane_ = nullptr;
};

TEST_F(SettingsPaneTest, LaunchSwitchCreatesAndRemovesTheAutostartEntry) {
  open();
  // As the program's start sets it up.
  DeviceInfo& device = root_->services().device;
  device.launchAtLogin().setup(device.package().appName, QCoreApplication::applicationFilePath());
  // The cast throws if launch at login is handled by another class, so this test needs the XDG
  // autostart entry.
  auto& autostart = dynamic_cast<XdgAutostartEntry&>(device.launchAtLogin());
  const QString entry = autostart.entryPath();
  // Checked before the first click, because the switch writes a real file: outside the test's
  // configuration folder it would change the autostart of whoever runs the test.
  ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"))
      << entry.toStdString();
  ASSERT_FALSE(QFile::exists(entry));
  HomeSettingViewModel* settings = c_->homeSettingViewModel;
  LaunchSwitch* launch = pane_->launchBlock()->launchSwitch();

  clickOn(launch);
  EXPECT_TRUE(QFile::exists(entry));
  EXPECT_TRUE(settings->isLaunchAtStartup.value());
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The leading line break ties Exec to the start of a line. The closing quote is left out of the
  // comparison, so what follows the path is not checked.
  EXPECT_TRUE(
      file.readAll().contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8()))
      << "the entry starts this program";
  file.close();

  clickOn(launch);
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(settings->isLaunchAtStartup.value());
}

TEST_F(SettingsPaneTest, PortRangeIsFixedUpAsTypedAndUsedForThePortTable) {
  open();
  // The first five digits give 40000, which is in range; the sixth makes 400001, and the field
  // falls back to the highest port.
  retype("BeginPortField", "400001");
  EXPECT_EQ(field("BeginPortField")->text(), "65535") << "a sixth digit";
  retype("BeginPortField", "65000");
  // With 65000 as the first port the count is capped at 65535 - 65000 = 535 while typing. The
  // limit of 500 is a separate rule that the button checks, so 535 stays in the field and is then
  // refused.
  retype("PortNumField", "600");
  EXPECT_EQ(field("PortNumField")->text(), "535") << "the last port stays within 65535";
  EXPECT_EQ(press("PortUsedButton"), "info:The port range cannot exceed 500!");
  // 50000, like the count of 10 below, is the value from before the test, so a refused press
  // changes neither.
  EXPECT_EQ(storage().getBeginPort(), "50000") << "nothing stored";

  retype("PortNumField", "0");
  EXPECT_EQ(press("PortUsedButton"), "info:Please enter port num");
  EXPECT_EQ(storage().getPortNum(), "10") << "nothing stored";

  retype("PortNumField", "3");
  EXPECT_EQ(press("PortUsedButton"), "success:Port Set succeeded");
  EXPECT_EQ(storage().getBeginPort(), "65000");
  EXPECT_EQ(storage().getPortNum(), "3");
  // Saving alone isn't enough: the port table has to be rebuilt too. Three ports from 65000 end at
  // 65000 + 3 - 1 = 65002.
  QStringList ports;
  for (const PortForwardModel& row : c_->portBindings->portForwardList().value()) ports << row.port;
  EXPECT_EQ(ports, (QStringList{"65000", "65001", "65002"}));
}

TEST_F(SettingsPaneTest, CountryLimitIsCheckedAgainstEveryKnownCountry) {
  open();
  ASSERT_TRUE(waitUntil([&] { return !c_->homeSearchViewModel->allCountryModels().isEmpty(); }));
  // The line list's country drop-down narrowed to the codes with a "U".
  c_->homeSearchViewModel->lineListPicker.search(LocationLevel::Country, "U");
  // An empty list would let the loop below pass without checking anything. With JP known to be
  // missing from the narrowed list, saving "jp,us" shows that the check uses the full list of
  // countries.
  ASSERT_FALSE(c_->homeSearchViewModel->lineListPicker.countryModels.value().isEmpty());
  for (const CountryModel& country :
       c_->homeSearchViewModel->lineListPicker.countryModels.value()) {
    ASSERT_NE(country.code, "JP");
  }

  // Codes are accepted in small letters and turned into capitals, both in the storage and in the
  // field.
  retype("LimitCountryField", "jp,us");
  EXPECT_EQ(press("LimitCountrySaveButton"), "success:Limit Country save succeeded");
  EXPECT_EQ(storage().readSetting(setting::kLimitCountry), "JP,US");
  EXPECT_EQ(field("LimitCountryField")->text(), "JP,US");

  // "All" counts only when it stands alone. Mixed with a code the whole entry is refused, and the
  // limit saved before stays in force.
  retype("LimitCountryField", "US,All");
  EXPECT_EQ(press("LimitCountrySaveButton"),
            "text:Save failed, please enter the country code correctly!");
  EXPECT_EQ(storage().readSetting(setting::kLimitCountry), "JP,US");

  // On its own, "All" is stored as an empty setting and also empties the field, so the word itself
  // is kept nowhere.
  retype("LimitCountryField", "All");
  EXPECT_EQ(press("LimitCountrySaveButton"), "success:Limit Country save succeeded");
  EXPECT_EQ(storage().readSetting(setting::kLimitCountry), "") << "no limit";
  EXPECT_EQ(field("LimitCountryField")->text(), "");
}

TEST_F(SettingsPaneTest, FreezeTimeSurvivesARestart) {
  open();
  retype("FreezeTimeField", "1x2");
  EXPECT_EQ(field("FreezeTimeField")->text(), "12") << "digits only";
  EXPECT_EQ(press("FreezeTimeSaveButton"), "success:Saved successfully");

  // Destroying the page and building it again stands for the restart, so the 12 has to come from
  // what was saved.
  root_.reset();
  open();
  EXPECT_EQ(field("FreezeTimeField")->text(), "12");

  // An empty field is a valid choice and replaces the 12; the next start must not bring the old
  // number back.
  retype("FreezeTimeField", "");
  EXPECT_EQ(press("FreezeTimeSaveButton"), "success:Saved successfully");
  root_.reset();
  open();
  EXPECT_EQ(field("FreezeTimeField")->text(), "");
}

TEST_F(SettingsPaneTest, DefaultBillingListOpensUnderTheSelectorAndSaveStoresTheChoice) {
  open();
  auto* selector = find<QPushButton>("DefaultBillingSelector");
  auto* shown = find<QLabel>("DefaultBillingText");
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(shown->text(), "IP billing");

  // Another menu is opened first, to show that the selector opens and closes its own list alone.
  c_->chrome.open(RootPageChrome::Menu::ExtractNum);
  clickOn(selector);
  ASSERT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::DefaultBilling).value());
  EXPECT_TRUE(c_->chrome.isOpen(RootPageChrome::Menu::ExtractNum).value())
      << "the selector touches no other menu";
  // The list has to line up with the selector on the left and in width. QRect::bottom() is the
  // last row inside the rectangle, so a list that touches the selector starts at bottom() + 1; up
  // to 8 is allowed.
  const QRect field = placeOf(selector);
  const QRect menu = placeOf(view(Layer::DefaultBillingMenu));
  EXPECT_EQ(menu.left(), field.left());
  EXPECT_EQ(menu.width(), field.width());
  EXPECT_GE(menu.top(), field.bottom());
  EXPECT_LE(menu.top(), field.bottom() + 8) << "right under the selector";

  // Picking an entry closes the list and changes the text shown, but the choice is stored only by
  // the save button.
  clickOn(find<QPushButton>("DefaultBilling_data"));
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::DefaultBilling).value());
  EXPECT_EQ(shown->text(), "Data billing");
  EXPECT_EQ(press("DefaultBillingSaveButton"), "success:Saved successfully");
  EXPECT_EQ(storage().LocaGetDefualDM(), 1);
  // The saved value is a default for later, so saving it must not switch the account's current
  // billing.
  EXPECT_TRUE(c_->account->isIpBilling().value()) << "the billing in force stays";

  // The first click opens the list again and the second closes it, so the selector works as a
  // toggle.
  clickOn(selector);
  clickOn(selector);
  EXPECT_FALSE(c_->chrome.isOpen(RootPageChrome::Menu::DefaultBilling).value())
      << "a second tap closes it";
}

}  // namespace
}  // namespace kiv::ui
