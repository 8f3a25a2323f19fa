#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace kiv::ui {

class AccountPart;
class ProviderPagesPart;
class RootPageChrome;
struct Services;

// What the personal centre asks of the rest of the window. Hooks: the
// sign-out is the controller's, across every part, and the CD-key dialog is
// opened by the dialogs part.
struct PersonalCenterHooks {
  // The CD-key dialog opened with an empty field.
  std::function<void()> showCdkDialog;
  // The account signed out and its lists gone.
  std::function<void()> logout;
};

// The personal centre, the account drop-down under the top bar's user box:
// the signed-in account's name and e-mail, and the ways to the CD-key
// dialog, the referral page, the partners panel, the language menu and
// sign-out.
class PersonalCenterPart : public QObject {
 public:
  enum class Row { Cdkey, Referral, Partner, Language, Logout };

  PersonalCenterPart(Services& services, AccountPart& account, RootPageChrome& chrome,
                     ProviderPagesPart& pages, PersonalCenterHooks hooks, QObject* parent);

  // The signed-in account's user name and e-mail as they are (an empty name
  // shows empty), "--" while signed out or without an account record.
  QString accountNameText() const;
  QString accountEmailText() const;
  // Puts the account's e-mail on the clipboard.
  void copyAccountEmail();
  void redeemCdkey();
  void openReferralPage();
  void openPartners();
  // The partners panel's close icon.
  void closePartners();
  void logOutFromPersonalCenter();
  // The pointer entered or left a row: the language menu opens over
  // "Language" and closes over any other row.
  void hoverPersonalCenterRow(Row row, bool entered);

 private:
  Services& services_;
  AccountPart& account_;
  RootPageChrome& chrome_;
  ProviderPagesPart& pages_;
  PersonalCenterHooks hooks_;
};

}  // namespace kiv::ui
