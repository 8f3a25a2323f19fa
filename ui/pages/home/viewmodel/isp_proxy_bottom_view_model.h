#pragma once

#include <QObject>

#include "model/auto_refresh_model.h"
#include "utils/text_editing_controller.h"

class QTimer;

namespace kiv::ui {

class AccountPart;
class LineListPart;
class RootPageChrome;
class TodayListPart;
struct Services;

// The refresh actions of the rotating-IP pane and its auto-refresh timer.
class IspProxyBottomViewModel : public QObject {
  Q_OBJECT
 public:
  IspProxyBottomViewModel(Services& services, const RootPageChrome& chrome, AccountPart& account,
                          LineListPart& lines, TodayListPart& today, QObject* parent);

  // Fetches the line list again with the line filter as last searched, under
  // the loading overlay; a toast says whether that worked.
  void refreshLineList();
  // Fetches and merges the today list again; a toast says it worked only
  // with `isLoading` (the screens' own follow-up refreshes are quiet), and
  // always when it failed.
  void refreshTodayList(bool isLoading = true);
  // Refreshes the visible list every stored number of minutes (the line list
  // or the today list on its tab; other tabs are left alone). Started once, at start-up, when
  // the stored switch is on: a changed setting counts from the next start.
  // Without stored minutes no timer runs.
  void startTimer(const AutoRefreshModel& stored);

  // The auto-refresh minutes as stored at start.
  TextEditingController refreshTextController;

 signals:
  // A list was refreshed: what waits for a retry is tried again now.
  void refreshed();

 private:
  Services& services_;
  const RootPageChrome& chrome_;
  AccountPart& account_;
  LineListPart& lines_;
  TodayListPart& today_;
  QTimer* timer_ = nullptr;
};

}  // namespace kiv::ui
