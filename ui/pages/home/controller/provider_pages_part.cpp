/*
 * Turns the window's page commands into browser launches. Each command picks an address from the
 * build settings, the signed-in account or the data held by ProviderDataPart, and hands it to
 * jumpBrowser(), the one place that calls the browser. A missing address becomes an empty string,
 * which jumpBrowser() ignores, so the commands need no check of their own.
 */
#include "pages/home/controller/provider_pages_part.h"

#include <QUrl>

#include "common/effects.h"
#include "common/services.h"
#include "kiv/build_settings.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// Joins the two parts as they are, so the path must bring its own leading slash.
QString websitePage(const char* path) {
  return QString::fromUtf8(build::kWebsiteUrl) + QLatin1String(path);
}

}  // namespace

// The referenced parts must outlive this one; showLoginPage is called without a check and so must
// not be empty.
ProviderPagesPart::ProviderPagesPart(Services& services, AccountPart& account,
                                     ProviderDataPart& providerData,
                                     std::function<void()> showLoginPage, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(account),
      providerData_(providerData),
      showLoginPage_(std::move(showLoginPage)) {}

void ProviderPagesPart::jumpBrowser(const QString& url) {
  if (url.isEmpty()) return;
  // Addresses come from the provider too: only web pages may open.
  if (!services_.effects.openInBrowser(QUrl(url))) {
    debugPrint(QStringLiteral("[jumpBrowser] not opened: ") + url);
  }
}

void ProviderPagesPart::openShop() {
  if (!account_.isLogin().value()) {
    showLoginPage_();
    return;
  }
  // Read at the moment of the click, so it is the address of the account signed in now.
  jumpBrowser(account_.loginModel().value().pay_desk_url.value_or(QString()));
}

void ProviderPagesPart::openPopupLink() {
  jumpBrowser(providerData_.popupModel().value().jump_url.value_or(QString()));
  // The pop-up closes even when its link was missing or did not open.
  providerData_.closeActivePopup();
}

void ProviderPagesPart::openPartner(int index) {
  // The partner list can be replaced by a newer answer, so an index from the view is checked
  // against its current size.
  if (index < 0 || index >= providerData_.partnerList().size()) return;
  jumpBrowser(providerData_.partnerList().at(index).jump_url.value_or(QString()));
}

void ProviderPagesPart::openReferralPage() {
  jumpBrowser(websitePage("/center.html?type=Referral"));
}

void ProviderPagesPart::openDocumentation() {
  jumpBrowser(QString::fromUtf8(build::kDocumentationUrl));
}

void ProviderPagesPart::openVideoTutorial() {
  jumpBrowser(QString::fromUtf8(build::kVideoTutorialUrl));
}

void ProviderPagesPart::openWebsite() { jumpBrowser(QString::fromUtf8(build::kWebsiteUrl)); }

void ProviderPagesPart::openPrivacyPolicy() { jumpBrowser(websitePage("/privacy_policy.html")); }

void ProviderPagesPart::openCountryCodePage() { jumpBrowser(websitePage("/locations")); }

void ProviderPagesPart::openResidentialPricing() {
  jumpBrowser(websitePage("/pricing/residential-socks5-proxies.html"));
}

void ProviderPagesPart::openIdentityVerification() {
  jumpBrowser(websitePage("/center/identity-verification.html"));
}

}  // namespace kiv::ui
