#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "model/config_model.h"
#include "model/home_message_model.h"
#include "model/home_partner_model.h"
#include "model/popup_model.h"
#include "model/update_model.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class AccountPart;
class RootPageChrome;
struct Services;

// What the provider's data asks of the rest of the home page; the controller
// fills these. Hooks, not signals: the refreshes ask parts made after this
// one (which the today list reads) to fetch again, and the browser is the
// provider pages' part, made later too.
struct ProviderDataHooks {
  using Done = std::function<void()>;
  // What the periodic refreshes ask again: the location tables with the
  // line list, and the today list.
  Done refreshLocations;
  Done refreshToday;
  // Opens a web address in the system browser.
  std::function<void(const QString& url)> jumpBrowser;
};

// What the provider publishes for everyone: the service configuration, the
// update and the activity pop-up, partners, bulletins and the public
// address, and the periodic refreshes the configuration sets. Its state is
// read through the const accessors and changed only by its operations. UI
// thread only.
class ProviderDataPart : public QObject {
  Q_OBJECT
 public:
  // The account says whether someone is signed in and which billing mode is
  // in force; `buildNumber` is the build the update check compares with.
  ProviderDataPart(Services& services, RootPageChrome& chrome, const AccountPart& account,
                   const QProperty<QString>& buildNumber, ProviderDataHooks hooks,
                   QObject* parent = nullptr);
  ~ProviderDataPart() override;

  // Requests the service configuration (again after a time-out); success
  // keeps it and starts the periodic refresh when signed in.
  void configRequest();
  // The periodic refreshes of the locations with the line list and of the
  // today list, at the configuration's periods; only while signed in.
  void _startTimer();
  // Sign-out: the periodic requests to the provider stop (a sign-in starts
  // them again).
  void stopProviderTimers();
  // A sign-in: the periodic refreshes start once the configuration is here.
  void startTimersIfConfigured();

  void checkUpdateRequest();
  void activePopupRequest();
  void GetHomepatren();
  // The bulletins after a sign-in: the list and the notice card.
  void XGetHomeMeeage();
  // The bulletins again, keeping the read marks of those already listed.
  void GetHomeMeeage();
  // The public address as the provider sees it; from the Check button with
  // the loading overlay and a success toast.
  void checkIp(bool isLoading = false);

  // The top bar's promotion picture: the configured one of the active
  // billing mode, or the build's default for that mode when the
  // configuration names none; empty until the configuration has arrived.
  QString promotionImageUrl() const;
  // The notice card's "View Details": the bulletin dialog with its first bulletin.
  void viewNoticeDetails();
  // The notice card's close icon and "Known".
  void closeNoticeCard();
  // The activity pop-up's close button, and its picture once the link opened.
  void closeActivePopup();

  // The bulletin dialog. A row shows its body and is marked read; a bulletin
  // without a body shows an empty pane.
  void selectMessage(int row);
  // Marks every bulletin read; the selection stays.
  void readAllMessages();
  // Called whenever the dialog shows rows: when the notice card asked for
  // it, selects the first bulletin once.
  void autoSelectFirstMessage();
  void closeMessageView();

  // The update dialog. A forced update ("force_update" exactly "true")
  // cannot be dismissed: each way out only repeats that it is required.
  bool isUpdateForced() const;
  // The close icon and "Remind me later".
  void dismissUpdate();
  // "Update and restart": dismisses as above, then the download page opens
  // in the browser (nothing for an empty address).
  void acceptUpdate();

  const QProperty<ConfigModel>& configModel() const { return configModel_; }
  // Seconds a today entry stays listed, as the configuration says (a day
  // when it names none that reads, or before it arrives).
  int effectiveTime() const;
  // The provider's configuration has arrived at least once.
  const QProperty<bool>& isConfigLoaded() const { return isConfigLoaded_; }
  const QProperty<UpdateModel>& updateModel() const { return updateModel_; }
  const QProperty<PopupModel>& popupModel() const { return popupModel_; }
  const ObservableList<HomeMessageModel>& messageList() const { return messageList_; }
  const ObservableList<HomePartnerModel>& partnerList() const { return partnerList_; }
  const QProperty<QString>& noticeTitle() const { return noticeTitle_; }
  const QProperty<QString>& noticeSubtitle() const { return noticeSubtitle_; }
  const QProperty<QString>& messageDetail() const { return messageDetail_; }
  const QProperty<QString>& localIp() const { return localIp_; }

 signals:
  // The provider's configuration arrived.
  void configLoaded(const kiv::ui::ConfigModel& config);

 private:
  friend class PartProbe;  // Tests set a case up through it.

  QProperty<ConfigModel> configModel_;
  QProperty<bool> isConfigLoaded_{false};
  QProperty<UpdateModel> updateModel_;
  QProperty<PopupModel> popupModel_;
  ObservableList<HomeMessageModel> messageList_;
  ObservableList<HomePartnerModel> partnerList_;
  QProperty<QString> noticeTitle_;
  QProperty<QString> noticeSubtitle_;
  QProperty<QString> messageDetail_;
  QProperty<QString> localIp_{QStringLiteral("----")};

  // Wraps a callback that outlives this call so that it does nothing once
  // the part is gone, as at shutdown.
  template <class Callback>
  auto whileAlive(Callback callback) {
    return
        [self = QPointer<ProviderDataPart>(this), callback = std::move(callback)](auto&&... args) {
          if (self) callback(std::forward<decltype(args)>(args)...);
        };
  }

  Services& services_;
  RootPageChrome& chrome_;
  const AccountPart& account_;
  const QProperty<QString>& buildNumber_;
  ProviderDataHooks hooks_;
  std::unique_ptr<QTimer> locationRefreshTimer_;
  std::unique_ptr<QTimer> todayRefreshTimer_;
};

}  // namespace kiv::ui
