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
#include "model/config_model.h"
#include "model/favoriteList_model.h"
#include "model/filter_model.h"
#include "model/home_message_model.h"
#include "model/home_partner_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/popup_model.h"
#include "model/port_forward_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"
#include "model/update_model.h"
#include "pages/home/controller/account_session.h"
#include "pages/home/controller/google_login_poll.h"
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

class AutoProxyRunner;
class EngineFreeNotices;
class FavoritesPart;
struct FavoritesHooks;
class PortBindings;
class PendingEngineStop;
class StoredSignInRetry;
class TodayListPart;
struct TodayListHooks;
struct EngineAnswer;
struct PendingBinding;

// How one port binding goes out.
struct PortBindOptions {
  // A binding the user asked for: overlay, success messages, reloads.
  bool isLoading = false;
};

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
  // A balance as it was read; none when none was (signed out, a failed or
  // unreadable answer).
  using Yield = std::function<void(std::optional<int> value)>;

  explicit HomePageController(Services& services, QObject* parent = nullptr);
  ~HomePageController() override;

  Services& services() const { return services_; }
  // The sign-in that work under way belongs to (see AccountSession).
  const AccountSession& session() const { return session_; }
  // Runs `work` after `delayMs` unless the session has ended meanwhile.
  void laterInSession(int delayMs, Done work);
  // A port the engine bound for work of a session that has ended goes
  // again, unless a row of the session signed in now holds it.
  void releaseLatePort(const QString& port);

  // ---- Start-up ----

  // Settings and port range, language, stored forms and lists, the event
  // bus and the billing mode; starts initWithNetwork without waiting.
  void onInit() override;
  // Configuration, version, LAN address, the stored sign-in and the
  // automatic sign-in.
  void initWithNetwork();
  // Requests the service configuration (again after a time-out); success
  // keeps it and starts the periodic refresh when signed in.
  void configRequest();
  void _startTimer();
  void initEventBus();

  // ---- Account session ----

  // Signs in with the sign-in fields' texts; `success` runs after the sign-in
  // is stored (not for a repeat after a time-out).
  void login(Done success = {});
  // One ask of the browser sign-in poll: signs in once the provider says the
  // browser sign-in for this device is done.
  void CheakGoogle(Done success = {});
  void logout();

  // The balances, yielded to `done` (0 when signed out or none came). While
  // signed out they open the sign-in dialog instead of asking.
  void getIpsNumber(bool isLoading = false, bool isShowSuccessLoading = true, Yield done = {});
  void getFlowNumber(bool isloading = false, Yield done = {});
  // The IP balance without overlay or toast; touches only ipBalance.
  void FistergetIpsNumber(Yield done = {});
  // Reads the stored default billing mode and loads its balance.
  void ChekBM(Done done = {});
  // Loads the signed-in user's tables and balances; waits for nothing.
  void updateUserData();
  // Starts the local engine once per sign-in, then listens for its reports.
  void startProxy(Done done = {});
  // Stops the local engine.
  void closeProxy();

  // ---- Line list ----

  // Fetches the line list with the filter's criteria (only while signed in)
  // and replaces lineList with the answer. Time-outs are repeated at once and
  // rate limits after 2 s, both with the filter of that moment and without
  // the callbacks; a failure of the request itself keeps the list and shows
  // its message; a refusal by the provider empties the list ("No matching
  // IP found"). `done` runs once the request and its callbacks are over.
  void MaingetLineListRequest(const FilterModel& filter, bool isLoading = false,
                              std::function<void(const QList<LineModel>&)> successBlock = {},
                              FailCallback fail = {}, Done done = {});
  // The first part of a dotted IPv4 text, 0..255; none for anything else.
  static std::optional<int> _extractFirstOctet(const QString& text);

  // ---- Port binding ----

  using BindOptions = PortBindOptions;
  // Binds one line (from the line list, the today list, a favourite, or a
  // stored row) to a local port through the engine; yields whether the
  // engine answered code 0. When the engine can't be reached the engine
  // client repeats the binding once on the loopback address, silently.
  void MiansetPortSession(const QString& port, SetPortType type,
                          const std::optional<FavoriteListModel>& favorite,
                          const std::optional<LineModel>& line,
                          const std::optional<TodayListModel>& today, BindOptions options = {},
                          std::function<void(bool bound)> done = {});
  // Binds a static IP to a local port.
  void setStaticPortSession(const QString& port, const std::optional<StaticIPModel>& staticIp,
                            bool isLoading = false, Done done = {});
  // Loads the account's static IPs and whether its identity is verified.
  void loadStaticProxyList(bool isLoading = false);
  // Binds the stored rows again after an engine start, one after another.
  void setLastPortsSession(Done done = {});

  // Opens the sign-in dialog on the next turn of the event loop, so that a
  // request made while the window is still being built is seen.
  void showLoginPage();
  // Opens a web address in the system browser; nothing for an empty one, and
  // nothing (but a debug line) for one that is not http or https.
  void jumpBrowser(const QString& url);
  // The device identifier (stored, else made from the machine's and stored).
  QString uuid() const;

  // ---- Pop-up switches and dialog openers ----

  // Each opener raises its own flag and lowers every other menu of the root
  // page and the five location drop-downs; none toggles.
  void showChangIpView();
  void showPersonalCenterView();
  void showChangNumSel();
  void showLocaLAN();
  void showAutoRef();
  void showCountrySearchView();
  void showStateSearchView();
  void showCitySearchView();
  void showIspSearchView();
  void showPostalSearchView();
  // Lowers the twelve flags of the menus and location drop-downs; never a
  // dialog, the notice card, the activity pop-up or the partners panel.
  void closeAllPopupView();
  void showRegisterPage();
  void showNewFeedbackviewAlert();
  // Empties the CD-key field, then opens its dialog.
  void showCdkViewAlert();
  void showInsufficientIpBalanceAlert();

  // ---- Root-page menus ----

  // Line count: closes the menu, shows and stores the count, reloads the
  // line list with the loading overlay (only while signed in).
  void chooseExtractNum(const QString& count);
  // Local address: the host of every engine address from now on.
  void chooseLocalAddress(const QString& address);
  // Auto-refresh interval in minutes; stored with the switch as it is.
  void chooseAutoRefresh(const QString& minutes);
  // Default billing of the settings pane: 0 IP billing, 1 data billing; not stored here.
  void chooseDefaultBilling(int mode);
  // Language: switches every text at once and stores the choice; the menu stays open.
  void chooseLanguage(int index);

  // ---- Navigation ----

  // A left-navigation button (1 rotating IPs, 2 settings, 4 static IPs):
  // selects its pane and closes every menu.
  void clickLeftButton(int button, bool dark);
  // The navigation item's tap: clickLeftButton, and the top bar's billing
  // box shows on every pane but the static-IP one.
  void selectPane(int button);
  // A tab of the rotating-IP pane (1..5): selects it, shows the bottom bar
  // on every tab but the API one, closes every menu.
  void ispProxyTopNavigationClick(int tab, bool dark);
  void apiProxyTopNavigationClick();

  // ---- Top bar, personal centre and the other overlays ----

  // The reload target: the traffic balance quietly, then the IP balance with
  // the loading overlay and its success toast.
  void reloadBalances();
  // Signed in, the account's pay desk in the browser; else the sign-in dialog.
  void openShop();
  void toggleTheme();
  void openMessages();
  // The top bar's promotion picture: the configured one of the active
  // billing mode, or the build's default for that mode when the
  // configuration names none; empty until the configuration has arrived.
  QString promotionImageUrl() const;
  // The notice card's "View Details": the bulletin dialog with its first bulletin.
  void viewNoticeDetails();
  // The personal centre's header: the signed-in account's user name and
  // e-mail as they are (an empty name shows empty), "--" while signed out
  // or without an account record.
  QString accountNameText() const;
  QString accountEmailText() const;
  // Puts the account's e-mail on the clipboard.
  void copyAccountEmail();
  void redeemCdkey();
  void openReferralPage();
  void openPartners();
  void logOutFromPersonalCenter();
  // Pointer over a personal-centre row: its hover mark, and the language
  // menu opens over "Language" and closes over any other row.
  enum class PersonalCenterRow { Cdkey, Referral, Partner, Language, Logout };
  void hoverPersonalCenterRow(PersonalCenterRow row, bool entered);
  // The activity pop-up's picture: its link in the browser, then it closes.
  void openPopupLink();
  void openPartner(int index);
  void openDocumentation();
  void openVideoTutorial();
  void openWebsite();

  // ---- Billing switch ----

  // A billing-panel row: switches the client to IP billing or to traffic
  // billing. While the auto-proxy loop runs the user is asked first.
  void switchBillingMode(bool toIpBilling);
  // When no dialog is open, asks whether the running auto-proxy may pause;
  // "Confirm" stops it and runs `onConfirmed`.
  void showAutoProxyPauseConfirm(Done onConfirmed);
  // Empties the location filters the billing mode invalidates.
  void clearAllFiltersOnBillingSwitch();

  // ---- Provider flows ----

  void checkUpdateRequest();
  void activePopupRequest();
  void GetHomepatren();
  // The bulletins after a sign-in: the list and the notice card.
  void XGetHomeMeeage();
  // The bulletins again, keeping the read marks of those already listed.
  void GetHomeMeeage();
  // The public address as the provider sees it; from the Check button with
  // the loading overlay and a success toast.
  void checkIp(bool isLoading = false);

  // ---- Account and billing ----
  QProperty<LoginModel> loginModel;
  QProperty<bool> isLogin{false};
  QProperty<int> ipBalance{0};
  QProperty<int> flowBalance{0};
  QProperty<int> currentBalance{0};
  QProperty<bool> isBalanceFailed{false};
  QProperty<bool> isIpBilling{true};
  QProperty<bool> isFlowBilling{false};
  // "1" IP billing, "2" traffic billing; "1" from the first frame.
  QProperty<QString> billingType{QStringLiteral("1")};
  QProperty<QString> balanceUnit{QStringLiteral("IPS")};
  QProperty<int> defaultBillingMode{0};
  QProperty<QString> defaultBillingCode{QStringLiteral("0")};
  // A billing switch happened; the today-list merge then keeps its ports.
  bool isBillingSwitching = false;
  // Counts the customer's billing switches, so a late start-up check of the
  // stored mode does not undo one.
  int billingSwitchCount = 0;

  // ---- Provider data ----
  QProperty<ConfigModel> configModel;
  // The provider's configuration has arrived at least once.
  QProperty<bool> isConfigLoaded{false};
  QProperty<UpdateModel> updateModel;
  QProperty<PopupModel> popupModel;
  ObservableList<HomeMessageModel> messageList;
  ObservableList<HomePartnerModel> partnerList;
  QProperty<QString> noticeTitle;
  QProperty<QString> noticeSubtitle;
  QProperty<QString> messageDetail;
  QProperty<QString> localIp{QStringLiteral("----")};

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
  ObservableList<LineModel> lineList;
  QProperty<bool> isLineListComplete{false};
  ObservableList<StaticIPModel> staticIpList;
  QProperty<bool> isIdentityVerified{false};
  ObservableList<TodayListModel> apiHistoryList;

  // The local port table: its rows and every change to them.
  PortBindings* portBindings = nullptr;

  // ---- The root page's menus, overlays, panes, theme and marks ----
  RootPageChrome chrome;
  // What the batch-bind confirmation shows.
  QProperty<QString> batchBindCountText;

  // ---- Forms ----
  QProperty<FilterModel> proxyListFilter;
  QProperty<FilterModel> apiProxyFilter;
  QProperty<FilterModel> autoProxyFilter;
  QProperty<AutoRefreshModel> autoRefreshModel{AutoRefreshModel{false, 5}};
  // The auto-refresh minutes and the line count as their menus show them.
  QProperty<QString> autoRefreshText{QStringLiteral("5")};
  QProperty<QString> extractNumText{QStringLiteral("100")};
  TextEditingController cdkController;

  // ---- Sign-in dialog ----
  TextEditingController loginEmailController;
  TextEditingController loginPasswordController;

  // ---- Plain state ----
  // The engine was started; cleared by sign-out and by a failed start.
  bool isProxyStarted = false;
  // The browser sign-in's poll; any successful sign-in ends it.
  GoogleLoginPoll googleLoginPoll{this};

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
  // A tap in a location field of the filter bar opens its drop-down, closing
  // every other drop-down and menu; a tap while it is open changes nothing.
  void tapLocationField(LocationLevel level);
  // A location field's arrow opens or closes its own drop-down and touches
  // no other flag, so two drop-downs can stand side by side.
  void toggleLocationDropDown(LocationLevel level);
  // The second row of the filter bar (zip and IP range); its texts stay
  // part of the search while it is hidden.
  void toggleFilterExpanded();
  // The gear shows or hides the auto-refresh box; hiding it also closes the
  // interval menu that the box opened.
  void toggleAutoRefreshBox();

  // ---- Account and message dialogs ----

  // Registration: the form and its captcha.
  LoginViewModel* loginViewModel = nullptr;
  // The provider's privacy policy in the browser.
  void openPrivacyPolicy();

  // Browser sign-in: opens the provider's sign-in page for this device and
  // asks every second whether it is done; `closeDialog` runs after the
  // sign-in it completes, which also ends the poll. A second press replaces
  // the poll. When no browser opens the user is told and nothing polls.
  void signInWithBrowser(Done closeDialog);
  // The CD key as typed: an empty one is refused with a toast and not sent.
  // Redeemed (the provider's code 0 or 1): the topmost dialog closes, a
  // success toast, and the IP balance is asked again. A refusal leaves the
  // dialog open with the key.
  void exchangeCdk();

  // The bulletin dialog. A row shows its body and is marked read; a bulletin
  // without a body shows an empty pane.
  void selectMessage(int row);
  // Marks every bulletin read; the selection stays.
  void readAllMessages();
  // Called whenever the dialog shows rows: when the notice card asked for
  // it, selects the first bulletin once.
  void autoSelectFirstMessage();
  void closeMessageView();

  // The update dialog. A forced update ("force_update" exactly "true")
  // cannot be dismissed: each way out only repeats that it is required.
  bool isUpdateForced() const;
  // The close icon and "Remind me later".
  void dismissUpdate();
  // "Update and restart": dismisses as above, then the download page opens
  // in the browser (nothing for an empty address).
  void acceptUpdate();

  // ---- Rotating-IP pane: tab bar, bottom bar, line list, sort headers, port menu ----

  // The port menu's kinds: a line, today or favourite row; a static-IP row.
  static constexpr int kRowMenu = 1;
  static constexpr int kStaticIpMenu = 2;
  // The row whose port menu opens: a line, a today entry, a favourite or a
  // static IP.
  struct PortMenuRow {
    std::optional<LineModel> line{};
    std::optional<TodayListModel> today{};
    std::optional<FavoriteListModel> favorite{};
    std::optional<StaticIPModel> staticIp{};
  };
  // A pointer press on a list row. Only the right button pressed alone opens
  // the port menu at `at` (after closing every menu and drop-down): "Forward
  // Port To Proxy" with one entry per port row, marked free or used, and for
  // a line the "Forwarding" row of the stored port range, which asks to bind
  // the whole range. A chosen port binds the row's record; a line is bound
  // only while the balance of the active billing mode is at least 1 (else
  // the insufficient-balance dialog, or a toast in traffic billing). An
  // offline favourite opens an empty menu.
  void showIpMenu(const QPoint& at, Qt::MouseButtons buttons, int menuType, const PortMenuRow& row);
  // "Port Forward List": its overlay while the stored sign-in flag is set
  // (not isLogin), else the sign-in dialog.
  void openPortForwardList();
  // The help icon beside the local address: a hint, nothing else.
  void showLanAddressHelp();
  // The provider's list of country codes in the browser.
  void openCountryCodePage();
  // The insufficient-balance dialog's "Recharge": the pricing page.
  void openResidentialPricing();
  // A press on a sortable title of a list's header: sorts the list by the
  // code, ascending unless it was last sorted by it ascending.
  void sortLineList(int code);

  ProxyListSortViewModel* proxyListSortViewModel = new ProxyListSortViewModel(this);

  // ---- Extraction links ----

  // Where the extraction links point: the address the running engine serves
  // its control API on (before a start, the one it will start with), the
  // billing mode and the auto-proxy loop's auth lock.
  LinkOrigin linkOrigin() const;
  // Both links again from the extraction-link form and the auto-proxy form.
  void updateExtractionLinks();

  // ---- Today list, port rows, port check ----

  // The today list, its invalid lines, its port check and IP return.
  TodayListPart* today = nullptr;

  // The port table's actions: each free also reloads the today list.
  void freePortAndRefresh(const QString& port);
  void freeAllPortAndRefresh();
  // Puts "address:port" of one bound row, or one line per bound row, on the
  // clipboard.
  void copyPort(const QString& port);
  void copyAll();

  // ---- Favourites and batch binding ----

  // The favourites, their remarks and the today rows' stars.
  FavoritesPart* favorites = nullptr;

  // Binds `count` fresh lines of the line filter to the ports from `beginPort`
  // in one engine request, then records each binding as a binding from the
  // line list does and audits the range. Nothing while signed out, and
  // nothing while another batch runs.
  void BatchStarBind(int beginPort, int count);

  // The batch-bind confirmation. "Confirm" binds the stored port range; in
  // IP billing only when the IP balance covers it, else the
  // insufficient-balance dialog follows. "Cancel" and the close icon only
  // close it.
  void confirmBatchBind();
  void closeBatchBindTip();
  // The confirmation's count line, in the words of the billing mode.
  QString batchBindCountLine() const;
  // A batch runs: from its confirmation until its bindings are recorded or
  // it failed. The range row of the port menu and the confirmation start no
  // second one meanwhile, which would charge the range twice.
  QProperty<bool> isBatchBinding{false};
  // Fetches `count` lines for the filter; a time-out asks again, with the
  // line filter of that moment, until lines come. `done` runs once the
  // batch's line request is over without lines (signed out, refused).
  void BatchGetLinelistRequest(const FilterModel& filter, int count, bool isLoading,
                               std::function<void(const QList<LineModel>&)> successBlock,
                               Done done = {});

  // ---- Settings pane and static-IP pane ----

  // "Used": checks and stores the port range of the settings fields; the
  // port table then offers the new range's ports.
  void savePortRange();
  // The country limit's "Save": the codes are checked against every known
  // country, not against what the line-list filter's drop-down shows now.
  void saveLimitCountry();
  // The default-billing selector opens or closes its option list and
  // touches no other menu.
  void toggleDefaultBillingMenu();
  // Stores the default billing model that the selector shows, for the next
  // start and sign-in; the billing mode in force stays as it is.
  void saveDefaultBilling();
  // The provider's identity-verification page in the browser.
  void openIdentityVerification();

  // ---- API-extraction pane ----

  // "host:port" of the engine's control API that the extraction links and
  // the pane's examples name; follows every rebuild of the links.
  QProperty<QString> extractionAddress;
  // The link form. The link follows the fields as they are shown: every
  // edit and pick writes the form's values from the fields, then the link
  // is composed again.
  // A location field's new text narrows its drop-down. Country, state, city
  // and zip go into the form as typed; a typed ISP drops the picked one, so
  // only a picked ISP reaches the link.
  void editApiLocation(LocationLevel level, const QString& text);
  // A row of one of the form's drop-downs. A pick that empties a field
  // (a country empties the zip, a state or city the ISP) drops that value
  // from the form too.
  void pickApiLocation(LocationLevel level, int row);
  // At most five digits, else "65535"; above 65535 the field shows "0",
  // which leaves the link's default start port.
  void editApiStartPort(const QString& text);
  // Digits only; above 1000 the field, and the link, take "1".
  void editApiExtractNum(const QString& text);
  // 1 TXT, 2 JSON.
  void chooseApiDataType(int index);
  // Empties the location and range fields and values (start port, count and
  // format stay), offers every place again and composes the link again.
  void clearApiFilters();
  // The API link again from the form, at the engine's address.
  void recomposeApiLink();
  // "Generate Link" only acknowledges (the link is always current); "Copy
  // Link" copies it, signed in or not; "Open Link" opens it in the browser
  // while the stored sign-in flag is set, else the sign-in dialog.
  void generateApiLink();
  void copyApiLink();
  void openApiLink();

  // ---- Automatic proxying ----

  // The form's location and range fields are the search view model's
  // autoPicker; its port fields are the settings view model's.
  // The loop behind the form's Start/Stop button.
  AutoProxyRunner* autoProxyRunner = nullptr;
  // The start's automatic sign-in and its repeats while it fails (a
  // Refresh asks again at once).
  StoredSignInRetry* storedSignInRetry = nullptr;

  // Typing in a location field narrows its drop-down; a typed text is no
  // condition until it is picked, except that emptying the ISP field drops
  // the picked ISP and the zip counts as typed.
  void editAutoLocation(LocationLevel level, const QString& text);
  // Typing in an end of the IP range (`start` or the end): a fourth digit
  // in a row becomes a dot, and the range counts as typed.
  void editAutoIpRange(bool start, const QString& text);
  // The port fields; every change pauses a running loop. The begin port
  // holds at most five digits (any other text becomes 65535) and at most
  // 65535; the count is cut so that the range ends at 65535.
  void editAutoBeginPort(const QString& text);
  void editAutoPortNum(const QString& text);
  void editAutoSwitchTime(const QString& text);
  // A row picked in one of the form's drop-downs: fills its field and the
  // fields above it, empties those below, narrows the lists below, closes
  // the drop-down and pauses a running loop.
  void pickAutoLocation(LocationLevel level, int row);
  // Empties the location and range fields and their conditions. The port
  // fields, a running loop and the stored lines stay.
  void clearAutoProxyFilters();
  // The auto link from the form's conditions.
  void updateAutoProxyLink();
  // The Start/Stop button; the stop also ends the loop at sign-out.
  void tapAutoProxyButton();
  void stopAutoProxy();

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

  void signInWith(const LoginModel& model, Done success, bool fromBrowser);
  // While signed out a balance is not asked for: the sign-in dialog opens
  // and 0 is yielded. Tells whether that happened.
  bool askForSignInIfSignedOut(const Yield& done);
  // The IP balance request both IP balance methods share: a count sets
  // ipBalance and clears isBalanceFailed before `onCount`; code -1 sets
  // isBalanceFailed; a time-out runs `again`.
  void requestIpBalance(bool isLoading, std::function<void(int)> onCount, Done again, Yield done);
  // The engine's answer to a binding: messages, the lists, the result.
  void onBindAnswer(const PendingBinding& binding, const EngineAnswer& answer);
  void recordBinding(const PendingBinding& binding);
  // A port, or every port, was freed: the stored API today list forgets
  // its port.
  void onPortFreed(const QString& port);
  void onAllPortsFreed();
  LoginInfoModel storedAccount() const;
  void rebindRows(QList<PortForwardModel> rows, AccountSession::Id session, Done done);
  void fillSignInFields(const LoginModel& model);
  void refreshLocationTables();
  // The root page's menus and the location drop-downs, all lowered.
  void lowerMenus();
  // The switch itself, once nothing stands in its way.
  void applyBillingMode(bool toIpBilling);
  // The port menu's one entry, as the row's kind offers it.
  QList<MenuEntry> portMenuEntries(int menuType, const PortMenuRow& row) const;
  // The port menu's "Forwarding" row: the batch-bind confirmation for the
  // stored port count.
  void askToBindPortRange();
  // A port of the port menu was chosen for the row.
  void choosePortFor(const QString& port, int menuType, const PortMenuRow& row);
  // What the today list asks of the rest of the window.
  TodayListHooks todayListHooks();
  FavoritesHooks favoritesHooks();
  // Sign-out: the lists of the account that signed out are no longer shown.
  void clearShownLists();
  // Sign-out: the periodic requests to the provider stop (a sign-in starts
  // them again).
  void stopProviderTimers();
  // A binding's engine answer that came after its session ended: nothing is
  // recorded, and a port the engine bound for it is freed there.
  void dropLateBinding(const QString& port, const EngineAnswer& answer);

  Services& services_;
  std::unique_ptr<QTimer> locationRefreshTimer_;
  bool eventBusSubscribed_ = false;
  AccountSession session_;
  PendingEngineStop* engineStop_ = nullptr;
  EngineFreeNotices* engineNotices_ = nullptr;
};

}  // namespace kiv::ui
