#pragma once

#include <QPoint>
#include <QString>

#include <functional>

#include "model/todayList_model.h"

namespace kiv::ui {

// What the today list asks of the rest of the window. Hooks, not signals:
// each asks for something to happen now, of the root page's overlays (which
// no part holds) or of a part made after the today list, which the port
// menu, the favourites and the batch read.
struct TodayListHooks {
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
