/*
 * Builds the root page's choice menus as OverlayMenu widgets. A row is made from an object name, a
 * function that returns its text and a function that runs when it is chosen, which calls the
 * controller or its lines or settingsPane part. The rows hold the controller by reference, so it
 * must outlive the menus. Values that belong to a row, such as a count or an index, are copied
 * into its functions instead.
 */
#include "pages/home/view/root_page_menus.h"

#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/view/overlay_menu.h"

namespace kiv::ui {
namespace {

// A row that shows a value as it is.
auto fixed(const QString& text) {
  // Captured by copy, because the returned function outlives the argument: the callers pass loop
  // variables and locals.
  return [text] { return text; };
}

}  // namespace

QWidget* makeExtractNumMenu(HomePageController& controller, QWidget* parent) {
  auto* menu = new OverlayMenu(QStringLiteral("ExtractNumMenu"), parent);
  // The count "100" makes the row "ExtractNum_100" and is passed on as that same text, not as a
  // number.
  for (const QString count : {"100", "200", "500", "1000"}) {
    menu->addRow(QStringLiteral("ExtractNum_") + count, fixed(count),
                 [&controller, count] { controller.lines->chooseExtractNum(count); });
  }
  return menu;
}

QWidget* makeLocalAddressMenu(HomePageController& controller, QWidget* parent) {
  auto* menu = new OverlayMenu(QStringLiteral("LocalAddressMenu"), parent);
  const QString loopback = QStringLiteral("127.0.0.1");
  // One row per address: a device without a LAN address of its own (or
  // none found) has only the loopback one.
  menu->addRow(
      QStringLiteral("LocalAddress_lan"), [&controller] { return controller.deviceLanAddress; },
      [&controller] { controller.chooseLocalAddress(controller.deviceLanAddress); },
      [&controller, loopback] {
        return !controller.deviceLanAddress.isEmpty() && controller.deviceLanAddress != loopback;
      });
  menu->addRow(QStringLiteral("LocalAddress_loopback"), fixed(loopback),
               [&controller, loopback] { controller.chooseLocalAddress(loopback); });
  return menu;
}

QWidget* makeAutoRefreshMenu(HomePageController& controller, QWidget* parent) {
  auto* menu = new OverlayMenu(QStringLiteral("AutoRefreshMenu"), parent);
  for (const QString minutes : {"5", "10", "20", "30", "40"}) {
    menu->addRow(QStringLiteral("AutoRefresh_") + minutes, fixed(minutes),
                 [&controller, minutes] { controller.chooseAutoRefresh(minutes); });
  }
  return menu;
}

QWidget* makeDefaultBillingMenu(HomePageController& controller, QWidget* parent) {
  auto* menu = new OverlayMenu(QStringLiteral("DefaultBillingMenu"), parent);
  // The billing modes go out as numbers: 0 for IP billing, 1 for data billing. The text is looked
  // up inside the function, so it follows the language in force at the call.
  menu->addRow(
      QStringLiteral("DefaultBilling_ip"), [] { return trKey("IP billing"); },
      [&controller] { controller.settingsPane->chooseDefaultBilling(0); });
  menu->addRow(
      QStringLiteral("DefaultBilling_data"), [] { return trKey("Data billing"); },
      [&controller] { controller.settingsPane->chooseDefaultBilling(1); });
  return menu;
}

QWidget* makeLanguageMenu(HomePageController& controller, QWidget* parent) {
  auto* menu = new OverlayMenu(QStringLiteral("LanguageMenu"), parent);
  // The rows follow the language list: its names are shown as written.
  const QList<SettingLanguageModel> languages =
      controller.homeSettingViewModel->languageList.value();
  // A choice passes the row's position in the list as it was read here, not the language code, so
  // the list must keep its order while the menu exists.
  for (int index = 0; index < languages.size(); ++index) {
    menu->addRow(QStringLiteral("Language_") + languages.at(index).languageCode,
                 fixed(languages.at(index).name),
                 [&controller, index] { controller.chooseLanguage(index); });
  }
  return menu;
}

}  // namespace kiv::ui
