#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "common/base_get_controller.h"
#include "common/effects.h"
#include "common/enums.h"
#include "common/services.h"
#include "http/request.h"
#include "model/auto_refresh_model.h"
#include "model/favoriteList_model.h"
#include "model/filter_model.h"
#include "model/line_model.h"
#include "model/port_forward_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"
#include "pages/home/controller/account_session.h"
#include "pages/home/viewmodel/account_dialog_state.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "pages/home/viewmodel/feedback_view_model.h"
#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"
#include "pages/home/viewmodel/isp_proxy_filter_view_model.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "pages/home/viewmodel/list_sort_view_models.h"
#include "pages/home/viewmodel/login_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "pages/home/viewmodel/tab_navigation_view_models.h"
#include "utils/observable_list.h"
#include "utils/text_editing_controller.h"

namespace kiv::ui {

class AccountPart;
class ApiLinkPart;
class AutoProxyPart;
class BatchBindingPart;
class BindingPart;
class DialogsPart;
class EngineFreeNotices;
class FavoritesPart;
class LineListPart;
class NavigationPart;
class PortBindings;
class PersonalCenterPart;
class PortMenuPart;
class ProviderDataPart;
class ProviderPagesPart;
class RootMenusPart;
class SettingsPart;
class StaticIpsPart;
class StoredTodayLists;
class TodayListPart;
struct AccountHooks;
struct AutoProxyHooks;
struct BatchBindingHooks;
struct BindingHooks;
struct PortMenuHooks;
struct ProviderDataHooks;
struct TodayListHooks;

// The one owner of the main window's state. Screens hold no state: they read
// these observable values (a new value redraws the views bound to it) and
// call the methods below. It also runs the start-up of the user interface and
// carries the account session and the engine start.
//
// It reaches the user and its collaborators only through the services it is
// given. Created on its first lookup in the registry and kept for the
// application's life; everything runs on the UI event loop.
class HomePageController : public BaseGetController {
  Q_OBJECT
 public:
  using Done = std::function<void()>;

  explicit HomePageController(Services& services, QObject* parent = nullptr);
  ~HomePageController() override;

  Services& services() const { return services_; }
  // The sign-in that work under way belongs to (see AccountSession).
  const AccountSession& session() const { return session_; }
  // Runs `work` after `delayMs` unless the session has ended meanwhile.
  void laterInSession(int delayMs, Done work);

  // ---- Start-up ----

  // Settings and port range, language, stored forms and lists, the event
  // bus and the billing mode; starts initWithNetwork without waiting.
  void onInit() override;
  // Configuration, version, LAN address, the stored sign-in and the
  // automatic sign-in.
  void initWithNetwork();
  void initEventBus();

  // ---- Account session ----

  // Ends the session: the account signs out and every list of it goes.
  void logout();
  // Loads the signed-in user's tables and balances; waits for nothing.
  void updateUserData();

  // ---- Line list ----

  // The line list, its filter, sort marks and line count.
  LineListPart* lines = nullptr;

  // The device identifier (stored, else made from the machine's and stored).
  QString uuid() const;

  // ---- Menus and dialog openers ----

  // The root page's menus and the location drop-downs: which one is open.
  RootMenusPart* menus = nullptr;
  // The dialogs and the overlays a tap opens.
  DialogsPart* dialogs = nullptr;

  // ---- Root-page menus ----

  // Local address: the host of every engine address from now on.
  void chooseLocalAddress(const QString& address);
  // Auto-refresh interval in minutes; stored with the switch as it is.
  void chooseAutoRefresh(const QString& minutes);
  // Language: switches every text at once and stores the choice; the menu stays open.
  void chooseLanguage(int index);

  // ---- Navigation ----

  // Which pane and which tab the window shows.
  NavigationPart* navigation = nullptr;

  // ---- Top bar, personal centre and the provider's pages ----

  // The account drop-down under the top bar's user box.
  PersonalCenterPart* personalCenter = nullptr;
  // The provider's pages in the system browser.
  ProviderPagesPart* pages = nullptr;

  // ---- Billing switch ----

  // Empties the location filters the billing mode invalidates.
  void clearAllFiltersOnBillingSwitch();

  // ---- Account and billing ----
  // Sign-in, balances, billing mode and the engine start.
  AccountPart* account = nullptr;

  // ---- Provider data ----
  // Configuration, update, pop-up, partners, bulletins, public address and
  // the periodic refreshes the configuration sets.
  ProviderDataPart* providerData = nullptr;

  // ---- Device and application ----
  // The address shown and copied with proxy ports, and the one the next
  // engine start listens on. Engine calls go to the address the running
  // engine was started with.
  QProperty<QString> localAddress;
  // The device's LAN address as found at start (empty when it has none); the
  // local-address menu offers it beside "127.0.0.1".
  QString deviceLanAddress;
  QProperty<QString> version;
  QProperty<QString> buildNumber;

  // ---- Lists ----
  // Published lists: the screens show them through table models.
  ObservableList<TodayListModel> apiHistoryList;

  // The local port table: its rows and every change to them.
  PortBindings* portBindings = nullptr;
  // Single and static bindings, and the stored rows bound again after a start.
  BindingPart* binding = nullptr;
  // The static-IP pane's list.
  StaticIpsPart* staticIps = nullptr;
  // The stored port range bound to fresh lines in one engine request.
  BatchBindingPart* batchBinding = nullptr;
  // The port menu of a list row.
  PortMenuPart* portMenu = nullptr;

  // ---- The root page's menus, overlays, panes, theme and language ----
  RootPageChrome chrome;
  // The sign-in and registration dialogs' focus and password marks, kept
  // between openings.
  AccountDialogState accountDialogs;
  // The texts the sign-in, CD-key and remark dialogs edit, kept between
  // their openings.
  DialogFields dialogFields;

  // ---- Forms ----
  QProperty<AutoRefreshModel> autoRefreshModel{AutoRefreshModel{false, 5}};
  // The auto-refresh minutes as its menu shows them.
  QProperty<QString> autoRefreshText{QStringLiteral("5")};

  // ---- View models ----
  LeftNavigationViewModel* leftNavigationViewModel = nullptr;
  HomeSearchViewModel* homeSearchViewModel = nullptr;
  HomeSettingViewModel* homeSettingViewModel = nullptr;
  FeedbackViewModel* feedbackViewModel = nullptr;
  IspProxyTopNavigationViewModel* ispProxyTopNavigationViewModel = nullptr;
  ApiProxyTopNavigationViewModel* apiProxyTopNavigationViewModel = nullptr;

  // ---- Filter bar and location search ----
  IspProxyFilterViewModel* ispProxyFilterViewModel = nullptr;
  IspProxyBottomViewModel* ispProxyBottomViewModel = nullptr;

  // ---- Account and message dialogs ----

  // Registration: the form and its captcha.
  LoginViewModel* loginViewModel = nullptr;

  // ---- Rotating-IP pane: tab bar, bottom bar, line list, sort headers, port menu ----

  // ---- Today list, port rows, port check ----

  // The today list, its invalid lines, its port check and IP return.
  TodayListPart* today = nullptr;

  // ---- Favourites and batch binding ----

  // The favourites, their remarks and the today rows' stars.
  FavoritesPart* favorites = nullptr;

  // ---- Settings pane ----

  // The port range, the country limit and the default billing model.
  SettingsPart* settingsPane = nullptr;

  // ---- API-extraction pane ----

  // The extraction-link form, its link and where the links point.
  ApiLinkPart* apiLink = nullptr;

  // ---- Automatic proxying ----

  // The auto-proxy form and the loop behind its Start/Stop button.
  AutoProxyPart* autoProxy = nullptr;

 private:
  // Wraps a callback that outlives this call (an answer, an engine reply) so
  // that it does nothing once the controller is gone, as at shutdown.
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<HomePageController>(this),
            callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }

  // The parts, made in the order in which they read each other, and the
  // signals between them (see home_page_controller_wiring.cpp).
  void makeAccountParts();
  void makeListParts();
  void makeFormParts();
  void makePageParts();
  void connectParts();
  // What each part asks of the others.
  AccountHooks accountHooks();
  ProviderDataHooks providerDataHooks();
  TodayListHooks todayListHooks();
  BindingHooks bindingHooks();
  BatchBindingHooks batchBindingHooks();
  PortMenuHooks portMenuHooks();
  AutoProxyHooks autoProxyHooks();
  void refreshLocationTables();
  // The lists and forms of the billing mode just switched to.
  void afterBillingSwitch();
  // Sign-out: the lists of the account that signed out are no longer shown.
  void clearShownLists();

  Services& services_;
  // The stored today lists' one writer, which the parts share.
  std::unique_ptr<StoredTodayLists> storedToday_;
  bool eventBusSubscribed_ = false;
  AccountSession session_;
  EngineFreeNotices* engineNotices_ = nullptr;
};

}  // namespace kiv::ui
