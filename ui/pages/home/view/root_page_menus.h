#pragma once

class QWidget;

namespace kiv::ui {

class HomePageController;

// The five small menus the root page draws above every pane, next to the
// control that opened them (the places are the layer table's). A choice
// goes to the controller, which also closes the menu (all but the language
// menu, which stays open beside the personal centre).

// "100", "200", "500", "1000": the line count of the bottom bar.
QWidget* makeExtractNumMenu(HomePageController& controller, QWidget* parent);
// The device's LAN address and "127.0.0.1": the host of the engine addresses.
QWidget* makeLocalAddressMenu(HomePageController& controller, QWidget* parent);
// "5" to "40" minutes: the interval of the automatic list refresh.
QWidget* makeAutoRefreshMenu(HomePageController& controller, QWidget* parent);
// "IP billing" and "Data billing": the settings pane's default billing.
QWidget* makeDefaultBillingMenu(HomePageController& controller, QWidget* parent);
// "English" and "中文繁體", shown as written in every language.
QWidget* makeLanguageMenu(HomePageController& controller, QWidget* parent);

}  // namespace kiv::ui
