#include "pages/home/viewmodel/isp_proxy_bottom_view_model.h"

#include <QTimer>

#include <algorithm>

#include "common/effects.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/stored_sign_in_retry.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/home_tab.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// A stored interval below a minute would refresh without pause; one above a
// day overflows the timer.
constexpr int kLongestMinutes = 24 * 60;

}  // namespace

void IspProxyBottomViewModel::refreshLineList(HomePageController& c) {
  // A stored sign-in that failed at start is tried again at each Refresh.
  c.account->storedSignInRetry->retryNow();
  Effects& effects = c.services().effects;
  c.lines->MaingetLineListRequest(
      c.lines->proxyListFilter.value(), true,
      [&effects](const QList<LineModel>&) { effects.showSuccess(trKey("refresh successful")); },
      [&effects](int, const QString&) { effects.showError(trKey("refresh failed")); });
}

void IspProxyBottomViewModel::refreshTodayList(HomePageController& c, bool isLoading) {
  c.account->storedSignInRetry->retryNow();
  Effects& effects = c.services().effects;
  c.today->MgetTodayListRequest(
      c.account->isIpBilling.value() ? 0 : 3, isLoading,
      [&effects, isLoading](const QList<TodayListModel>&) {
        if (isLoading) effects.showSuccess(trKey("refresh successful"));
      },
      [&effects](int, const QString&) { effects.showError(trKey("refresh failed")); });
}

void IspProxyBottomViewModel::startTimer(HomePageController& c) {
  debugPrint(QStringLiteral("------------- startTimer -------------"));
  const std::optional<int> minutes = c.autoRefreshModel.value().refreshTime;
  if (!minutes || timer_) return;
  timer_ = new QTimer(this);
  timer_->setInterval(std::clamp(*minutes, 1, kLongestMinutes) *
                      c.services().delays.autoRefreshMinuteMs);
  connect(timer_, &QTimer::timeout, this, [this, &c] {
    if (c.chrome.ispProxyTabIndex.value() == Tab::LineList) refreshLineList(c);
    if (c.chrome.ispProxyTabIndex.value() == Tab::TodayList) refreshTodayList(c);
  });
  timer_->start();
}

}  // namespace kiv::ui
