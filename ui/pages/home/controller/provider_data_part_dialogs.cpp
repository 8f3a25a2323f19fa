// What the provider's data shows in dialogs and cards: the bulletin dialog,
// the notice card, the update dialog and the promotion picture.
#include "common/effects.h"
#include "common/services.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/debug_console.h"

namespace kiv::ui {

// The billing mode is read at each call, so the picture follows a change of mode. The default
// replaces only a missing address; one that is present but empty is returned as it is.
QString ProviderDataPart::promotionImageUrl() const {
  if (!isConfigLoaded_.value()) return {};
  const ConfigModel& config = configModel_.value();
  if (account_.isIpBilling().value()) {
    return config.ip_price_image_url.value_or(QString::fromUtf8(build::kDefaultIpPriceImageUrl));
  }
  return config.flow_price_image_url.value_or(QString::fromUtf8(build::kDefaultFlowPriceImageUrl));
}

void ProviderDataPart::viewNoticeDetails() {
  closeNoticeCard();
  chrome_.open(RootPageChrome::Overlay::Messages);
  // Raises the request that autoSelectFirstMessage() answers once the dialog has rows to show.
  chrome_.askToSelectFirstMessage();
}

void ProviderDataPart::closeNoticeCard() { chrome_.close(RootPageChrome::Overlay::NoticeCard); }

void ProviderDataPart::closeActivePopup() { chrome_.close(RootPageChrome::Overlay::ActivePopup); }

void ProviderDataPart::selectMessage(int row) {
  // Negative rows, such as -1 for no selection, and rows past the end change nothing, not even the
  // body shown.
  if (row < 0 || row >= messageList_.size()) return;
  // This is a copy: the read mark reaches the list only through replace() below.
  HomeMessageModel message = messageList_.at(row);
  messageDetail_ = message.describe.value_or(QString());
  message.isRead = true;
  messageList_.replace(row, message);
}

void ProviderDataPart::readAllMessages() {
  // Marks a copy and assigns it once, so the list is replaced as a whole instead of row by row.
  QList<HomeMessageModel> messages = messageList_.value();
  for (HomeMessageModel& message : messages) message.isRead = true;
  messageList_ = messages;
}

void ProviderDataPart::autoSelectFirstMessage() {
  // With an empty list the request stays raised, so the first bulletin is still selected when rows
  // appear later.
  if (!chrome_.autoSelectMessage().value() || messageList_.size() == 0) return;
  // Lowered first: the selection redraws the rows, which ask again.
  chrome_.firstMessageSelected();
  debugPrint(QStringLiteral("Details clicked"));
  selectMessage(0);
}

void ProviderDataPart::closeMessageView() { chrome_.close(RootPageChrome::Overlay::Messages); }

bool ProviderDataPart::isUpdateForced() const {
  // The comparison is exact: a missing value, "True" or "1" leaves the update optional.
  return updateModel_.value().force_update == QStringLiteral("true");
}

void ProviderDataPart::dismissUpdate() {
  if (isUpdateForced()) {
    services_.effects.showInfo(trKey("Please update it before using"));
    return;
  }
  chrome_.close(RootPageChrome::Overlay::Update);
}

void ProviderDataPart::acceptUpdate() {
  // For a forced update this shows the reminder and leaves the dialog open; the download page
  // opens in both cases.
  dismissUpdate();
  hooks_.jumpBrowser(updateModel_.value().down_url.value_or(QString()));
}

}  // namespace kiv::ui
