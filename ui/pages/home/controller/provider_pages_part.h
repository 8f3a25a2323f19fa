#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace kiv::ui {

class AccountPart;
class ProviderDataPart;
struct Services;

// The provider's web pages the window opens in the system browser: the
// website's fixed pages, the account's pay desk, and the pages the
// provider's data names (the activity pop-up's, the partners').
class ProviderPagesPart : public QObject {
 public:
  ProviderPagesPart(Services& services, AccountPart& account, ProviderDataPart& providerData,
                    std::function<void()> showLoginPage, QObject* parent);

  // Opens a web address in the system browser; nothing for an empty one, and
  // nothing (but a debug line) for one that is not http or https.
  void jumpBrowser(const QString& url);

  // Signed in, the account's pay desk; else the sign-in dialog.
  void openShop();
  // The activity pop-up's picture: its link, then the pop-up closes.
  void openPopupLink();
  void openPartner(int index);
  void openReferralPage();
  void openDocumentation();
  void openVideoTutorial();
  void openWebsite();
  void openPrivacyPolicy();
  // The provider's list of country codes.
  void openCountryCodePage();
  // The insufficient-balance dialog's "Recharge": the pricing page.
  void openResidentialPricing();
  void openIdentityVerification();

 private:
  Services& services_;
  AccountPart& account_;
  ProviderDataPart& providerData_;
  std::function<void()> showLoginPage_;
};

}  // namespace kiv::ui
