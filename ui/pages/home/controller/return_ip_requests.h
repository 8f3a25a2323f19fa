#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "common/effects.h"
#include "pages/home/controller/today_list_part.h"

namespace kiv::ui {

struct Services;

// The IP returns under way. A return asks the provider for a refund only
// for a line that is plausibly dead: its port check fails, or, without a
// port, it is offline and was extracted less than half an hour ago. Every
// return ends in a result dialog of its own, with its own outcome. The
// "Detecting" overlay stays while any check runs, so the end of one check
// (or of one refund request) does not hide another's.
class ReturnIpRequests : public QObject {
 public:
  // `returned` runs after each refund the provider granted.
  ReturnIpRequests(TodayListPart& today, Services& services, std::function<void()> returned);

  void start(const TodayListModel& entry, TodayListPart::ReturnIpFrom from);

 private:
  void check(const TodayListModel& entry, const QString& port);
  void checkEnded();
  void ask(const TodayListModel& entry);
  void show(const ReturnIpOutcome& outcome);
  // The overlay of the checks still running, once something else hid it.
  void keepDetectingShown();

  TodayListPart& today_;
  Services& services_;
  std::function<void()> returned_;
  int checking_ = 0;
};

}  // namespace kiv::ui
