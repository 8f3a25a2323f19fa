// The root page's menus, drop-downs and overlays of the home controller: the
// pop-up switches, the dialog openers, the menus' choices, and the actions of
// the top bar, the notice card, the personal centre, the activity pop-up and
// the partners panel.
#include "common/effects.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_data_part.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

QString websitePage(const char* path) {
  return QString::fromUtf8(build::kWebsiteUrl) + QLatin1String(path);
}

}  // namespace

void HomePageController::lowerMenus() {
  homeSearchViewModel->closeDropDowns();
  chrome.lowerMenus();
}

void HomePageController::closeAllPopupView() { lowerMenus(); }

void HomePageController::showChangIpView() {
  homeSearchViewModel->closeDropDowns();
  chrome.openMenu(&RootPageChrome::showBillingPanel);
}

void HomePageController::showPersonalCenterView() {
  homeSearchViewModel->closeDropDowns();
  chrome.openMenu(&RootPageChrome::showPersonalCenter);
}

void HomePageController::showChangNumSel() {
  homeSearchViewModel->closeDropDowns();
  chrome.openMenu(&RootPageChrome::showExtractNumMenu);
}

void HomePageController::showLocaLAN() {
  homeSearchViewModel->closeDropDowns();
  chrome.openMenu(&RootPageChrome::showLocalAddressMenu);
}

void HomePageController::showAutoRef() {
  homeSearchViewModel->closeDropDowns();
  chrome.openMenu(&RootPageChrome::showAutoRefreshMenu);
}

void HomePageController::showCountrySearchView() {
  lowerMenus();
  homeSearchViewModel->showCountrySearch = true;
}

void HomePageController::showStateSearchView() {
  lowerMenus();
  homeSearchViewModel->showStateSearch = true;
}

void HomePageController::showCitySearchView() {
  lowerMenus();
  homeSearchViewModel->showCitySearch = true;
}

void HomePageController::showIspSearchView() {
  lowerMenus();
  homeSearchViewModel->showIspSearch = true;
}

void HomePageController::showPostalSearchView() {
  lowerMenus();
  homeSearchViewModel->showPostalSearch = true;
}

void HomePageController::showRegisterPage() { services_.effects.openDialog(DialogKind::Register); }

void HomePageController::showNewFeedbackviewAlert() {
  services_.effects.openDialog(DialogKind::Feedback);
}

void HomePageController::showCdkViewAlert() {
  account->cdkController.clear();
  services_.effects.openDialog(DialogKind::CdKey);
}

void HomePageController::showInsufficientIpBalanceAlert() {
  services_.effects.openDialog(DialogKind::InsufficientIpBalance);
}

void HomePageController::chooseLocalAddress(const QString& address) {
  chrome.showLocalAddressMenu = false;
  localAddress = address;
  // Before the engine's first start the links name the address it will start on.
  apiLink->updateExtractionLinks();
}

void HomePageController::chooseAutoRefresh(const QString& minutes) {
  chrome.showAutoRefreshMenu = false;
  autoRefreshText = minutes;
  AutoRefreshModel model = autoRefreshModel.value();
  model.refreshTime = minutes.toInt();
  autoRefreshModel = model;
  services_.storage.saveAutoRefreshModel(model);
}

void HomePageController::chooseDefaultBilling(int mode) {
  account->defaultBillingCode = mode == 0 ? QStringLiteral("0") : QStringLiteral("1");
  chrome.showDefaultBillingMenu = false;
  account->defaultBillingMode = mode == 0 ? 0 : 1;
}

void HomePageController::chooseLanguage(int index) {
  const QList<SettingLanguageModel> languages = homeSettingViewModel->languageList.value();
  if (index < 0 || index >= languages.size()) return;
  homeSettingViewModel->selectLanguage(languages.at(index));
  chrome.languageCode = languages.at(index).languageCode;
}

void HomePageController::openShop() {
  if (!account->isLogin.value()) {
    showLoginPage();
    return;
  }
  jumpBrowser(account->loginModel.value().pay_desk_url.value_or(QString()));
}

void HomePageController::toggleTheme() { chrome.isDark = !chrome.isDark.value(); }

void HomePageController::openMessages() { chrome.showMessageView = true; }

// Signed in, the account's own texts, empty ones too; "--" stands only for
// no account.
QString HomePageController::accountNameText() const {
  const std::optional<LoginInfoModel> info = account->loginModel.value().info;
  return account->isLogin.value() && info ? info->username : QStringLiteral("--");
}

QString HomePageController::accountEmailText() const {
  const std::optional<LoginInfoModel> info = account->loginModel.value().info;
  return account->isLogin.value() && info ? info->email : QStringLiteral("--");
}

void HomePageController::copyAccountEmail() {
  const std::optional<LoginInfoModel> info = account->loginModel.value().info;
  if (!info) return;
  services_.effects.copyToClipboard(info->email);
  services_.effects.showSuccess(trKey("Copy success!"));
}

void HomePageController::redeemCdkey() {
  showCdkViewAlert();
  chrome.showPersonalCenter = false;
}

void HomePageController::openReferralPage() {
  jumpBrowser(websitePage("/center.html?type=Referral"));
}

void HomePageController::openPartners() { chrome.showPartnerView = true; }

void HomePageController::logOutFromPersonalCenter() {
  chrome.showPersonalCenter = false;
  chrome.showLanguageMenu = false;
  logout();
}

void HomePageController::hoverPersonalCenterRow(PersonalCenterRow row, bool entered) {
  QProperty<bool>* mark = nullptr;
  switch (row) {
    case PersonalCenterRow::Cdkey:
      mark = &chrome.cdkItemHovered;
      break;
    case PersonalCenterRow::Referral:
      mark = &chrome.referralItemHovered;
      break;
    case PersonalCenterRow::Partner:
      mark = &chrome.partnerItemHovered;
      break;
    case PersonalCenterRow::Language:
      mark = &chrome.languageItemHovered;
      break;
    case PersonalCenterRow::Logout:
      mark = &chrome.logoutItemHovered;
      break;
  }
  *mark = entered;
  // The language menu opens over "Language" and closes over any other row;
  // leaving a row leaves it as it is.
  if (entered) chrome.showLanguageMenu = row == PersonalCenterRow::Language;
}

void HomePageController::openPopupLink() {
  jumpBrowser(providerData->popupModel.value().jump_url.value_or(QString()));
  chrome.showActivePopup = false;
}

void HomePageController::openPartner(int index) {
  if (index < 0 || index >= providerData->partnerList.size()) return;
  jumpBrowser(providerData->partnerList.at(index).jump_url.value_or(QString()));
}

void HomePageController::openDocumentation() {
  jumpBrowser(QString::fromUtf8(build::kDocumentationUrl));
}

void HomePageController::openVideoTutorial() {
  jumpBrowser(QString::fromUtf8(build::kVideoTutorialUrl));
}

void HomePageController::openWebsite() { jumpBrowser(QString::fromUtf8(build::kWebsiteUrl)); }

}  // namespace kiv::ui
