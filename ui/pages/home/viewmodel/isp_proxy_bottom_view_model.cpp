#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"

#include <QTimer>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/home_tab.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// A stored interval below a minute would refresh without pause; one above a
// day overflows the timer.
constexpr int kLongestMinutes = 24 * 60;

}  // namespace

IspProxyBottomViewModel::IspProxyBottomViewModel(Services& services, const RootPageChrome& chrome,
                                                 AccountPart& account, LineListPart& lines,
                                                 TodayListPart& today, QObject* parent)
    : QObject(parent),
      services_(services),
      chrome_(chrome),
      account_(account),
      lines_(lines),
      today_(today) {}

void IspProxyBottomViewModel::refreshLineList() {
  // A stored sign-in that failed at start is tried again at each Refresh.
  account_.retryStoredSignInNow();
  emit refreshed();
  Effects& effects = services_.effects;
  lines_.MaingetLineListRequest(
      lines_.proxyListFilter().value(), true,
      [&effects](const QList<LineModel>&) { effects.showSuccess(trKey("refresh successful")); },
      [&effects](int, const QString&) { effects.showError(trKey("refresh failed")); });
}

void IspProxyBottomViewModel::refreshTodayList(bool isLoading) {
  account_.retryStoredSignInNow();
  emit refreshed();
  Effects& effects = services_.effects;
  today_.MgetTodayListRequest(
      account_.isIpBilling().value() ? 0 : 3, isLoading,
      [&effects, isLoading](const QList<TodayListModel>&) {
        if (isLoading) effects.showSuccess(trKey("refresh successful"));
      },
      [&effects](int, const QString&) { effects.showError(trKey("refresh failed")); });
}

void IspProxyBottomViewModel::startTimer(const AutoRefreshModel& stored) {
  debugPrint(QStringLiteral("------------- startTimer -------------"));
  const std::optional<int> minutes = stored.refreshTime;
  if (!minutes || timer_) return;
  timer_ = new QTimer(this);
  timer_->setInterval(std::clamp(*minutes, 1, kLongestMinutes) *
                      services_.delays.autoRefreshMinuteMs);
  connect(timer_, &QTimer::timeout, this, [this] {
    if (chrome_.ispProxyTabIndex().value() == Tab::LineList) refreshLineList();
    if (chrome_.ispProxyTabIndex().value() == Tab::TodayList) refreshTodayList();
  });
  timer_->start();
}

}  // namespace kiv::ui
