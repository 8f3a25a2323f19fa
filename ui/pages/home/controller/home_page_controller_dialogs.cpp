// The account and message dialogs of the home controller: browser sign-in,
// CD-key redeem, the bulletin dialog and the update dialog.
#include <QUrl>

#include "common/effects.h"
#include "common/macro.h"
#include "http/request_repository.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/debug_console.h"

namespace kiv::ui {

void HomePageController::signInWithBrowser(Done closeDialog) {
  // The identifier goes into the address as it is.
  const QUrl page(browserSignInUrl() + QStringLiteral("?device=") + uuid());
  // A browser may take the address and still fail to show it: from the log
  // the customer can open it by hand.
  debugPrint(QStringLiteral("[GoogleLogin] opening ") + page.toString());
  if (!services_.effects.openInBrowser(page)) {
    // Without the page nobody can finish the sign-in, so nothing polls.
    services_.effects.showError(trKey("Could not open the browser"));
    return;
  }
  googleLoginPoll.start([this, closeDialog = std::move(closeDialog)] {
    CheakGoogle(whileAlive([this, closeDialog] {
      if (closeDialog) closeDialog();
      googleLoginPoll.cancel();
    }));
  });
}

void HomePageController::openPrivacyPolicy() {
  jumpBrowser(QString::fromUtf8(build::kWebsiteUrl) + QStringLiteral("/privacy_policy.html"));
}

void HomePageController::exchangeCdk() {
  const QString key = cdkController.text();
  if (key.isEmpty()) {
    services_.effects.showInfo(trKey("please enter the Cdkey redeem code"));
    return;
  }
  request->exchangeCdkRequest(key, whileAlive([this] {
                                services_.effects.closeTopDialog();
                                services_.effects.showSuccess(trKey("Exchange successfully"));
                                getIpsNumber();
                              }));
}

void HomePageController::selectMessage(int row) {
  if (row < 0 || row >= messageList.size()) return;
  HomeMessageModel message = messageList.at(row);
  messageDetail = message.describe.value_or(QString());
  message.isRead = true;
  messageList.replace(row, message);
}

void HomePageController::readAllMessages() {
  QList<HomeMessageModel> messages = messageList.value();
  for (HomeMessageModel& message : messages) message.isRead = true;
  messageList = messages;
}

void HomePageController::autoSelectFirstMessage() {
  if (!autoSelectMessage.value() || messageList.size() == 0) return;
  // Lowered first: the selection redraws the rows, which ask again.
  autoSelectMessage = false;
  debugPrint(QStringLiteral("Details clicked"));
  selectMessage(0);
}

void HomePageController::closeMessageView() { showMessageView = false; }

bool HomePageController::isUpdateForced() const {
  return updateModel.value().force_update == QStringLiteral("true");
}

void HomePageController::dismissUpdate() {
  if (isUpdateForced()) {
    services_.effects.showInfo(trKey("Please update it before using"));
    return;
  }
  showUpdateView = false;
}

void HomePageController::acceptUpdate() {
  dismissUpdate();
  jumpBrowser(updateModel.value().down_url.value_or(QString()));
}

}  // namespace kiv::ui
