#pragma once

#include <QObject>

namespace kiv::ui {

struct DialogFields;
class RootPageChrome;
struct Services;

// Opens the window's dialogs, and opens and closes the overlays that stand
// in for one (the port-forward list, the invalid-line list, the port-check
// tip): each opener only opens; the dialog's own part does the rest.
class DialogsPart : public QObject {
 public:
  DialogsPart(Services& services, RootPageChrome& chrome, DialogFields& fields, QObject* parent);

  // Opens the sign-in dialog on the next turn of the event loop, so that a
  // request made while the window is still being built is seen.
  void showLoginPage();
  void showRegisterPage();
  void showNewFeedbackviewAlert();
  // Empties the CD-key field, then opens its dialog.
  void showCdkViewAlert();
  void showInsufficientIpBalanceAlert();
  // "Port Forward List": its overlay while the stored sign-in flag is set
  // (not isLogin), else the sign-in dialog.
  void openPortForwardList();
  void closePortForwardList();
  // The invalid-line list and the port-check tip, raised by the today list.
  void showInvalidList();
  void closeInvalidList();
  void showPortCheckTip();
  void closePortCheckTip();
  // The help icon beside the local address: a hint, nothing else.
  void showLanAddressHelp();

 private:
  Services& services_;
  RootPageChrome& chrome_;
  DialogFields& fields_;
};

}  // namespace kiv::ui
