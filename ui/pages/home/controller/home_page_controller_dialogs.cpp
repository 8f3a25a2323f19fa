// The message dialogs of the home controller: the privacy policy, the
// bulletin dialog and the update dialog.
#include <QUrl>

#include "common/effects.h"
#include "common/macro.h"
#include "http/request_repository.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/debug_console.h"

namespace kiv::ui {

void HomePageController::openPrivacyPolicy() {
  jumpBrowser(QString::fromUtf8(build::kWebsiteUrl) + QStringLiteral("/privacy_policy.html"));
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
  if (!chrome.autoSelectMessage.value() || messageList.size() == 0) return;
  // Lowered first: the selection redraws the rows, which ask again.
  chrome.autoSelectMessage = false;
  debugPrint(QStringLiteral("Details clicked"));
  selectMessage(0);
}

void HomePageController::closeMessageView() { chrome.showMessageView = false; }

bool HomePageController::isUpdateForced() const {
  return updateModel.value().force_update == QStringLiteral("true");
}

void HomePageController::dismissUpdate() {
  if (isUpdateForced()) {
    services_.effects.showInfo(trKey("Please update it before using"));
    return;
  }
  chrome.showUpdateView = false;
}

void HomePageController::acceptUpdate() {
  dismissUpdate();
  jumpBrowser(updateModel.value().down_url.value_or(QString()));
}

}  // namespace kiv::ui
