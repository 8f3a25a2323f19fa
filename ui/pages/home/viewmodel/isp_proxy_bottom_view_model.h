#pragma once

#include <QObject>

#include "utils/text_editing_controller.h"

class QTimer;

namespace kiv::ui {

class HomePageController;

// The refresh actions of the rotating-IP pane and its auto-refresh timer.
class IspProxyBottomViewModel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Fetches the line list again with the line filter as last searched, under
  // the loading overlay; a toast says whether that worked.
  void refreshLineList(HomePageController& controller);
  // Fetches and merges the today list again; a toast says it worked only
  // with `isLoading` (the screens' own follow-up refreshes are quiet), and
  // always when it failed.
  void refreshTodayList(HomePageController& controller, bool isLoading = true);
  // Refreshes the visible list every stored number of minutes (the line list
  // or the today list on its tab; other tabs are left alone). Started once, at start-up, when
  // the stored switch is on: a changed setting counts from the next start.
  // Without stored minutes no timer runs.
  void startTimer(HomePageController& controller);

  // The auto-refresh minutes as stored at start.
  TextEditingController refreshTextController;

 private:
  QTimer* timer_ = nullptr;
};

}  // namespace kiv::ui
