#pragma once

#include <QPoint>
#include <QString>

#include <functional>

#include "model/todayList_model.h"

namespace kiv::ui {

// What the today list needs of the rest of the window.
struct TodayListHooks {
  std::function<bool()> isSignedIn;
  std::function<bool()> isIpBilling;
  // The stored account's user name, as the provider's requests name it.
  std::function<QString()> storedUserName;
  // Whether the billing mode was switched since the last merge; asking
  // forgets it.
  std::function<bool()> takeBillingSwitch;
  // The configuration's check_ip_url, as it came.
  std::function<QString()> configuredCheckUrl;
  std::function<void(const QPoint& at, Qt::MouseButtons buttons, const TodayListModel& entry)>
      openPortMenu;
  std::function<void()> showPortCheckTip;
  std::function<void()> showInvalidList;
  std::function<void()> askToSignIn;
  std::function<void()> reloadIpBalance;
  // The bottom bar's refresh of the today list, without overlay or toast.
  std::function<void()> refreshQuietly;
};

}  // namespace kiv::ui
