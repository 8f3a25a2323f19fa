/*
 * Sends each request to open something to one of two places: the effects service for a dialog, or
 * RootPageChrome for an overlay, which has a matching close method here. Nothing about what is
 * open is kept in this class; it holds references only, so the services, chrome and fields must
 * outlive it.
 */
#include "pages/home/controller/dialogs_part.h"

#include <QTimer>

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "pages/home/viewmodel/dialog_fields.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/local_storage.h"

namespace kiv::ui {

DialogsPart::DialogsPart(Services& services, RootPageChrome& chrome, DialogFields& fields,
                         QObject* parent)
    : QObject(parent), services_(services), chrome_(chrome), fields_(fields) {}

void DialogsPart::showLoginPage() {
  // The part is the timer's context object, so the pending call is dropped if the part is
  // destroyed first.
  QTimer::singleShot(0, this, [this] { services_.effects.openDialog(DialogKind::SignIn); });
}

void DialogsPart::showRegisterPage() { services_.effects.openDialog(DialogKind::Register); }

void DialogsPart::showNewFeedbackviewAlert() { services_.effects.openDialog(DialogKind::Feedback); }

void DialogsPart::showCdkViewAlert() {
  // The field's text is kept between openings, so without this a key typed earlier would show
  // again.
  fields_.cdkController.clear();
  services_.effects.openDialog(DialogKind::CdKey);
}

void DialogsPart::showInsufficientIpBalanceAlert() {
  services_.effects.openDialog(DialogKind::InsufficientIpBalance);
}

void DialogsPart::openPortForwardList() {
  // The flag is read at each request. Signing in does not lead on to the list, which has to be
  // asked for again.
  if (services_.storage.getIsLogin()) {
    chrome_.open(RootPageChrome::Overlay::PortForwardList);
  } else {
    showLoginPage();
  }
}

void DialogsPart::closePortForwardList() {
  chrome_.close(RootPageChrome::Overlay::PortForwardList);
}

void DialogsPart::showInvalidList() { chrome_.open(RootPageChrome::Overlay::InvalidList); }

void DialogsPart::closeInvalidList() { chrome_.close(RootPageChrome::Overlay::InvalidList); }

void DialogsPart::showPortCheckTip() { chrome_.open(RootPageChrome::Overlay::PortCheckTip); }

void DialogsPart::closePortCheckTip() { chrome_.close(RootPageChrome::Overlay::PortCheckTip); }

void DialogsPart::showLanAddressHelp() {
  services_.effects.showInfo(
      trKey("Other devices in the local network can use this IP address for network proxy"));
}

}  // namespace kiv::ui
