#pragma once

#include <QProperty>
#include <QString>

#include <array>
#include <cstddef>

namespace kiv::ui {

// What the root page shows around its data: which menus and overlays are
// up, the selected pane and tab, and the theme and language. It holds no
// account or list data. The views read it through the const accessors (a
// new value redraws the views bound to it); the home controller's parts
// change it through the operations, so each rule below is kept in one place.
class RootPageChrome {
 public:
  // ---- Menus of the root page ----
  // Small boxes at fixed places of the window. Opening one lowers the
  // others, but for two that open beside what is up: the language menu
  // beside the personal centre it belongs to, and the default-billing
  // selector's own list, which the settings pane opens over whatever is up.
  enum class Menu {
    PersonalCenter,
    BillingPanel,
    Language,
    ExtractNum,
    LocalAddress,
    AutoRefresh,
    DefaultBilling,
    Count
  };
  const QProperty<bool>& isOpen(Menu menu) const { return menus_[index(menu)]; }
  void open(Menu menu);
  void close(Menu menu);
  // Lowers every menu; never an overlay.
  void closeMenus();

  // ---- Overlays ----
  // Dialogs and panels that a control or an answer raises and that close
  // through their own controls (a background tap leaves them). Their
  // stacking is the root page's layer table.
  enum class Overlay {
    PortForwardList,
    InvalidList,
    Messages,
    Note,
    GroupTip,
    PortCheckTip,
    Update,
    ActivePopup,
    Partners,
    NoticeCard,
    Count
  };
  const QProperty<bool>& isOpen(Overlay overlay) const { return overlays_[index(overlay)]; }
  void open(Overlay overlay) { setOpen(overlay, true); }
  void close(Overlay overlay) { setOpen(overlay, false); }
  void setOpen(Overlay overlay, bool open);

  // The notice card asked the bulletin dialog to select its first bulletin;
  // the dialog does so once the list is there, then lowers the request.
  const QProperty<bool>& autoSelectMessage() const { return autoSelectMessage_; }
  void askToSelectFirstMessage() { autoSelectMessage_ = true; }
  void firstMessageSelected() { autoSelectMessage_ = false; }

  // ---- Panes and tabs ----
  // The rotating-IP pane's tab (Tab), and what follows from it: the today
  // and favourites tabs' own controls and the bottom bar.
  const QProperty<int>& ispProxyTabIndex() const { return ispProxyTabIndex_; }
  const QProperty<bool>& isTodayTab() const { return isTodayTab_; }
  const QProperty<bool>& isFavoriteTab() const { return isFavoriteTab_; }
  const QProperty<bool>& showBottomBar() const { return showBottomBar_; }
  void selectIspTab(int tab);
  // The static-IP pane's tab.
  const QProperty<int>& apiProxyTabIndex() const { return apiProxyTabIndex_; }
  void selectApiTab(int tab) { apiProxyTabIndex_ = tab; }
  // The top bar's billing box and promotion picture.
  const QProperty<bool>& showBillingBox() const { return showBillingBox_; }
  void setBillingBoxShown(bool shown) { showBillingBox_ = shown; }

  // ---- Filter bar ----
  // Its second row.
  const QProperty<bool>& isFilterExpanded() const { return isFilterExpanded_; }
  void toggleFilterExpanded() { isFilterExpanded_ = !isFilterExpanded_.value(); }
  // The gear's auto-refresh box; hiding it also closes the interval menu
  // that the box opened.
  const QProperty<bool>& showAutoRefreshBox() const { return showAutoRefreshBox_; }
  void toggleAutoRefreshBox();

  // ---- Theme and language ----
  const QProperty<bool>& isDark() const { return isDark_; }
  void setDark(bool dark) { isDark_ = dark; }
  const QProperty<QString>& languageCode() const { return languageCode_; }
  void setLanguageCode(const QString& code) { languageCode_ = code; }

 private:
  // Tests raise what no operation raises together (every menu at once), to
  // see each one lowered.
  friend struct RootPageChromeProbe;

  static constexpr std::size_t index(Menu menu) { return static_cast<std::size_t>(menu); }
  static constexpr std::size_t index(Overlay overlay) { return static_cast<std::size_t>(overlay); }

  std::array<QProperty<bool>, static_cast<std::size_t>(Menu::Count)> menus_;
  std::array<QProperty<bool>, static_cast<std::size_t>(Overlay::Count)> overlays_;
  QProperty<bool> autoSelectMessage_{false};

  QProperty<int> ispProxyTabIndex_{1};
  QProperty<bool> isTodayTab_{false};
  QProperty<bool> isFavoriteTab_{false};
  QProperty<bool> showBottomBar_{true};
  QProperty<int> apiProxyTabIndex_{1};
  QProperty<bool> showBillingBox_{true};

  QProperty<bool> isFilterExpanded_{false};
  QProperty<bool> showAutoRefreshBox_{false};

  QProperty<bool> isDark_{false};
  QProperty<QString> languageCode_;
};

}  // namespace kiv::ui
