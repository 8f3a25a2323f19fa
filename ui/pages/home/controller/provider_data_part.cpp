// The provider's published data: the configuration and the refreshes it
// sets, the update check, activity pop-up, partners, bulletins and the
// public address. Each request repeats itself while it times out.
#include "pages/home/controller/provider_data_part.h"

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// Used by effectiveTime() when the configuration gives no usable number of seconds.
constexpr int kDefaultEffectiveTime = 86400;
constexpr qint64 kShortestPeriodSeconds = 1;
constexpr qint64 kLongestPeriodSeconds = 86400;

// A refresh period the provider chose, in seconds, as a timer interval: at
// least a second (no busy loop) and at most a day (no overflow).
int providerPeriodMs(qint64 seconds) {
  // Clamped before the multiplication: 0 or a negative period gives 1000 ms, and 200000 s gives
  // 86400000 ms, which still fits an int.
  return static_cast<int>(std::clamp(seconds, kShortestPeriodSeconds, kLongestPeriodSeconds) *
                          1000);
}

}  // namespace

// The services, chrome, account and build number are kept as references, so they must outlive this
// part.
ProviderDataPart::ProviderDataPart(Services& services, RootPageChrome& chrome,
                                   const AccountPart& account,
                                   const QProperty<QString>& buildNumber, ProviderDataHooks hooks,
                                   QObject* parent)
    : QObject(parent),
      services_(services),
      chrome_(chrome),
      account_(account),
      buildNumber_(buildNumber),
      hooks_(std::move(hooks)) {}

ProviderDataPart::~ProviderDataPart() = default;

// A time-out sends the same request again with no limit on attempts; another error ends it and
// leaves the earlier configuration in place.
void ProviderDataPart::configRequest() {
  services_.repository.configRequest(
      whileAlive([this](int code, const QString&) {
        if (code == NetError::kTimeout) configRequest();
      }),
      whileAlive([this](const ConfigModel& model) {
        // The model is stored before the flag and the signal, so code that reacts to either
        // already reads the new configuration.
        configModel_ = model;
        isConfigLoaded_ = true;
        emit configLoaded(model);
        const ConfigModel::Seconds effective = model.effectiveSeconds();
        // An unusable effective time is only logged with its reason; the line then shows the
        // fallback of 86400 s that effectiveTime() returns.
        if (!effective.seconds) {
          debugPrint(QStringLiteral("[config] ") + effective.reason +
                     QStringLiteral("; today entries stay usable for %1 s").arg(effectiveTime()));
        }
        // Does nothing while signed out; the sign-in then starts the timers through
        // startTimersIfConfigured().
        _startTimer();
      }));
}

int ProviderDataPart::effectiveTime() const {
  return configModel_.value().effectiveSeconds().seconds.value_or(kDefaultEffectiveTime);
}

// Reached from both the configuration's arrival and a sign-in, in either order, so it must
// tolerate repeated calls.
void ProviderDataPart::_startTimer() {
  if (!account_.isLogin().value()) return;
  const std::optional<int> period = configModel_.value().flush_country;
  // A running timer is left alone, so a repeated call neither restarts its countdown nor doubles
  // the refreshes. A changed period takes effect only after stopProviderTimers() has dropped the
  // timer. Without a configured period no timer is made.
  if (period && !locationRefreshTimer_) {
    locationRefreshTimer_ = std::make_unique<QTimer>();
    locationRefreshTimer_->setInterval(providerPeriodMs(*period));
    connect(locationRefreshTimer_.get(), &QTimer::timeout, this,
            [this] { hooks_.refreshLocations(); });
    locationRefreshTimer_->start();
  }
  // Handled apart from the location timer: either period may be missing without affecting the
  // other.
  const std::optional<int> todayPeriod = configModel_.value().flush_today;
  if (todayPeriod && !todayRefreshTimer_) {
    todayRefreshTimer_ = std::make_unique<QTimer>();
    todayRefreshTimer_->setInterval(providerPeriodMs(*todayPeriod));
    connect(todayRefreshTimer_.get(), &QTimer::timeout, this, [this] { hooks_.refreshToday(); });
    todayRefreshTimer_->start();
  }
}

void ProviderDataPart::startTimersIfConfigured() {
  if (isConfigLoaded_.value()) _startTimer();
}

// Destroying the timers stops them, and the null pointers let _startTimer() build new ones with
// the periods then configured.
void ProviderDataPart::stopProviderTimers() {
  locationRefreshTimer_.reset();
  todayRefreshTimer_.reset();
}

// The build number is read anew for each attempt, including the repeats after a time-out.
void ProviderDataPart::checkUpdateRequest() {
  services_.repository.checkUpdateRequest(
      whileAlive([this](int code, const QString&) {
        if (NetError::isTimeout(code)) checkUpdateRequest();
      }),
      whileAlive([this](const std::optional<UpdateModel>& update) {
        // An answer without an update closes the dialog but keeps the previous model. With one,
        // the model is set before the dialog opens, so the dialog finds its data.
        if (update) updateModel_ = *update;
        chrome_.setOpen(RootPageChrome::Overlay::Update, update.has_value());
      }),
      buildNumber_.value());
}

void ProviderDataPart::activePopupRequest() {
  services_.repository.popupRequest(whileAlive([this](int code, const QString&) {
                                      if (NetError::isTimeout(code)) activePopupRequest();
                                    }),
                                    whileAlive([this](const std::optional<PopupModel>& popup) {
                                      // Stored before the overlay opens, for the same reason as
                                      // the update; no pop-up in the answer closes the overlay.
                                      if (popup) popupModel_ = *popup;
                                      chrome_.setOpen(RootPageChrome::Overlay::ActivePopup,
                                                      popup.has_value());
                                    }));
}

// Success replaces the whole list; an error other than a time-out leaves the listed partners as
// they were.
void ProviderDataPart::GetHomepatren() {
  services_.repository.getPatren(
      whileAlive([this](int code, const QString&) {
        if (NetError::isTimeout(code)) GetHomepatren();
      }),
      whileAlive([this](const QList<HomePartnerModel>& partners) { partnerList_ = partners; }));
}

// Takes the list as received, without carrying over read marks, unlike GetHomeMeeage(), and also
// opens or closes the notice card.
void ProviderDataPart::XGetHomeMeeage() {
  services_.repository.getMessageRequest(
      whileAlive([this](int code, const QString&) {
        if (NetError::isTimeout(code)) XGetHomeMeeage();
      }),
      whileAlive([this](const QList<HomeMessageModel>& messages) {
        messageList_ = messages;
        chrome_.setOpen(RootPageChrome::Overlay::NoticeCard, !messages.isEmpty());
        // first() needs a non-empty list. The old title and subtitle stay, but the card is closed
        // by then.
        if (messages.isEmpty()) return;
        noticeTitle_ = messages.first().title.value_or(QString());
        noticeSubtitle_ = messages.first().subtitle.value_or(QString());
      }));
}

// Leaves the notice card alone, so a refresh does not bring back a card the user closed.
void ProviderDataPart::GetHomeMeeage() {
  services_.repository.getMessageRequest(
      whileAlive([this](int code, const QString&) {
        if (NetError::isTimeout(code)) GetHomeMeeage();
      }),
      whileAlive([this](const QList<HomeMessageModel>& received) {
        // A bulletin already listed keeps its read mark across the refresh.
        QList<HomeMessageModel> messages = received;
        // With bulletin 7 listed as read, receiving 7 and 8 marks 7 read and leaves 8 as it came.
        // A listed bulletin missing from the answer drops out.
        for (HomeMessageModel& message : messages) {
          for (const HomeMessageModel& known : messageList_.value()) {
            // The id must be present, since two missing ids would compare equal and pass a read
            // mark between unrelated bulletins.
            if (message.id && known.id == message.id) message.isRead = known.isRead;
          }
        }
        messageList_ = messages;
      }));
}

void ProviderDataPart::checkIp(bool isLoading) {
  services_.repository.checkIpRequest(
      whileAlive([this](int code, const QString&) {
        // The repeat passes false, so it runs as a quiet request and its success shows no toast.
        if (NetError::isTimeout(code)) checkIp(false);
      }),
      isLoading, whileAlive([this, isLoading](const QString& address) {
        if (isLoading) {
          services_.effects.showSuccess(trKey("The local IP address is refreshed successfully"));
        }
        localIp_ = address;
      }));
}

}  // namespace kiv::ui
