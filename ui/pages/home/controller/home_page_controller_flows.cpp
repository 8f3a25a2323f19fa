// The small provider flows of the home controller: update check, activity
// pop-up, partners, bulletins and the public-address check. Each repeats
// itself while its request times out.
#include "common/effects.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {
// Sends the build number and shows the update view only if an update comes back. A timeout sends
// the request again; after another failure the model and the view's flag stay as they were.
void HomePageController::checkUpdateRequest() {
  request->checkUpdateRequest(whileAlive([this](int code, const QString&) {
                                if (NetError::isTimeout(code)) checkUpdateRequest();
                              }),
                              whileAlive([this](const std::optional<UpdateModel>& update) {
                                // An empty answer hides the view but leaves the last model in
                                // place, so updateModel is meaningful only while showUpdateView is
                                // true.
                                if (update) updateModel = *update;
                                chrome.showUpdateView = update.has_value();
                              }),
                              buildNumber.value());
}

void HomePageController::activePopupRequest() {
  request->popupRequest(whileAlive([this](int code, const QString&) {
                          if (NetError::isTimeout(code)) activePopupRequest();
                        }),
                        whileAlive([this](const std::optional<PopupModel>& popup) {
                          // The model is set before the flag, so the pop-up already has its
                          // content when it becomes visible.
                          if (popup) popupModel = *popup;
                          chrome.showActivePopup = popup.has_value();
                        }));
}

void HomePageController::GetHomepatren() {
  request->getPatren(
      whileAlive([this](int code, const QString&) {
        // Only a timeout repeats the request; after any other failure the partners already listed
        // remain.
        if (NetError::isTimeout(code)) GetHomepatren();
      }),
      whileAlive([this](const QList<HomePartnerModel>& partners) { partnerList = partners; }));
}

// Replaces the bulletin list as received, read marks included, and sets up the notice card from
// the first bulletin. GetHomeMeeage asks the same request but leaves the card alone.
void HomePageController::XGetHomeMeeage() {
  request->getMessageRequest(whileAlive([this](int code, const QString&) {
                               if (NetError::isTimeout(code)) XGetHomeMeeage();
                             }),
                             whileAlive([this](const QList<HomeMessageModel>& messages) {
                               messageList = messages;
                               chrome.showNoticeCard = !messages.isEmpty();
                               // first() must not be called on an empty list. With no bulletins
                               // the card is hidden and the old title and subtitle simply stay
                               // unseen.
                               if (messages.isEmpty()) return;
                               noticeTitle = messages.first().title.value_or(QString());
                               noticeSubtitle = messages.first().subtitle.value_or(QString());
                             }));
}

void HomePageController::GetHomeMeeage() {
  request->getMessageRequest(whileAlive([this](int code, const QString&) {
                               if (NetError::isTimeout(code)) GetHomeMeeage();
                             }),
                             whileAlive([this](const QList<HomeMessageModel>& received) {
                               // A bulletin already listed keeps its read mark across the refresh.
                               QList<HomeMessageModel> messages = received;
                               // Works on a copy while messageList still holds the old marks. If 7
                               // was listed as read and 7 and 9 arrive, 7 stays read and 9 keeps
                               // the mark it came with.
                               for (HomeMessageModel& message : messages) {
                                 for (const HomeMessageModel& known : messageList.value()) {
                                   // A bulletin without an id is skipped, as it could otherwise
                                   // match another one that has none.
                                   if (message.id && known.id == message.id)
                                     message.isRead = known.isRead;
                                 }
                               }
                               messageList = messages;
                             }));
}

void HomePageController::checkIp(bool isLoading) {
  request->checkIpRequest(
      whileAlive([this](int code, const QString&) {
        // The repeat runs with isLoading false, so an address that arrives after a timeout is
        // stored without the success message.
        if (NetError::isTimeout(code)) checkIp(false);
      }),
      isLoading, whileAlive([this, isLoading](const QString& address) {
        if (isLoading) {
          services_.effects.showSuccess(trKey("The local IP address is refreshed successfully"));
        }
        localIp = address;
      }));
}

}  // namespace kiv::ui
