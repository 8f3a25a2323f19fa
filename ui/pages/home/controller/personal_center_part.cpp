/*
 * Serves the account drop-down by passing its reads and clicks on: texts come from the account
 * part's login model, menus and the partners overlay are opened and closed on the shared chrome,
 * and the CD-key dialog and the sign-out go out through hooks. It caches nothing, so each text is
 * read afresh on every call. Both hooks are called without a check and must be set.
 */
#include "pages/home/controller/personal_center_part.h"

#include <optional>

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

PersonalCenterPart::PersonalCenterPart(Services& services, AccountPart& account,
                                       RootPageChrome& chrome, ProviderPagesPart& pages,
                                       PersonalCenterHooks hooks, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(account),
      chrome_(chrome),
      pages_(pages),
      hooks_(std::move(hooks)) {}

// Signed in, the account's own texts, empty ones too; "--" stands only for
// no account.
QString PersonalCenterPart::accountNameText() const {
  const std::optional<LoginInfoModel> info = account_.loginModel().value().info;
  // Both conditions count: a login without a record, or a record still held while signed out,
  // gives "--".
  return account_.isLogin().value() && info ? info->username : QStringLiteral("--");
}

QString PersonalCenterPart::accountEmailText() const {
  const std::optional<LoginInfoModel> info = account_.loginModel().value().info;
  return account_.isLogin().value() && info ? info->email : QStringLiteral("--");
}

void PersonalCenterPart::copyAccountEmail() {
  const std::optional<LoginInfoModel> info = account_.loginModel().value().info;
  // Without a record the clipboard keeps what it had and no success toast appears.
  if (!info) return;
  services_.effects.copyToClipboard(info->email);
  services_.effects.showSuccess(trKey("Copy success!"));
}

void PersonalCenterPart::redeemCdkey() {
  hooks_.showCdkDialog();
  chrome_.close(RootPageChrome::Menu::PersonalCenter);
}

void PersonalCenterPart::openReferralPage() { pages_.openReferralPage(); }

void PersonalCenterPart::openPartners() { chrome_.open(RootPageChrome::Overlay::Partners); }

void PersonalCenterPart::closePartners() { chrome_.close(RootPageChrome::Overlay::Partners); }

void PersonalCenterPart::logOutFromPersonalCenter() {
  chrome_.close(RootPageChrome::Menu::PersonalCenter);
  // Closed by name as well, because hovering the Language row opens it as a menu of its own.
  chrome_.close(RootPageChrome::Menu::Language);
  hooks_.logout();
}

void PersonalCenterPart::hoverPersonalCenterRow(Row row, bool entered) {
  // Leaving a row leaves the language menu as it is.
  if (!entered) return;
  if (row == Row::Language) {
    chrome_.open(RootPageChrome::Menu::Language);
  } else {
    chrome_.close(RootPageChrome::Menu::Language);
  }
}

}  // namespace kiv::ui
