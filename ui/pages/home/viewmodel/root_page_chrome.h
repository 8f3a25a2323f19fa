#pragma once

#include <QProperty>
#include <QString>

namespace kiv::ui {

// What the root page shows around its data: which menus and overlays are
// up, the selected pane and tab, the theme and language. It holds no account or list data. The
// screens read these values and the home controller's operations change
// them; a new value redraws the views bound to it.
class RootPageChrome {
 public:
  // ---- Menus of the root page ----
  // Opening one lowers the others (see openMenu); the default-billing
  // selector and the personal centre's language menu open beside whatever
  // is up.
  QProperty<bool> showPersonalCenter{false};
  QProperty<bool> showBillingPanel{false};
  QProperty<bool> showLanguageMenu{false};
  QProperty<bool> showExtractNumMenu{false};
  QProperty<bool> showLocalAddressMenu{false};
  QProperty<bool> showAutoRefreshMenu{false};
  QProperty<bool> showDefaultBillingMenu{false};

  using Menu = QProperty<bool> RootPageChrome::*;
  // Lowers every menu above.
  void lowerMenus();
  // Lowers every menu, then raises `menu`.
  void openMenu(Menu menu);

  // ---- Overlays ----
  QProperty<bool> showPortForwardList{false};
  QProperty<bool> showInvalidList{false};
  QProperty<bool> showMessageView{false};
  // The notice card asked the bulletin dialog to select its first bulletin.
  QProperty<bool> autoSelectMessage{false};
  QProperty<bool> showNoteView{false};
  QProperty<bool> showGroupTipView{false};
  QProperty<bool> showTipView{false};
  QProperty<bool> showUpdateView{false};
  QProperty<bool> showActivePopup{false};
  QProperty<bool> showPartnerView{false};
  QProperty<bool> showNoticeCard{false};
  QProperty<bool> showAutoRefreshBox{false};

  // ---- Panes and tabs ----
  // The rotating-IP pane's tab (Tab) and the static-IP pane's.
  QProperty<int> ispProxyTabIndex{1};
  QProperty<int> apiProxyTabIndex{1};
  QProperty<bool> isTodayTab{false};
  QProperty<bool> isFavoriteTab{false};
  QProperty<bool> showBottomBar{true};
  // The top bar's billing box and promotion picture.
  QProperty<bool> showBillingBox{true};
  // The filter bar's second row.
  QProperty<bool> isFilterExpanded{false};

  // ---- Theme and language ----
  QProperty<bool> isDark{false};
  QProperty<QString> languageCode;
};

}  // namespace kiv::ui
