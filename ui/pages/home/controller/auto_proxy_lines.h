#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "model/filter_model.h"
#include "model/todayList_model.h"

// What one cycle of the auto-proxy loop decides about lines: how many an
// extraction answer names, which stored entries are fresh and match the
// form, and at which port each of them is shown.
namespace kiv::ui::auto_proxy {

// An entry counts as just extracted for this long after it was stored.
inline constexpr qint64 kRecentSeconds = 60;

// A dotted IPv4 text as a number: exactly four parts, each a whole number
// from 0 to 255; none for anything else.
std::optional<quint32> ipToIntSafe(const QString& text);

// How many bound lines an extraction answer names: the text lines that end
// in ":" and a port, or the items of a JSON list. An error text names none.
int answerLineCount(const QByteArray& body);

// What failed, as the engine said it, when an extraction answer (its HTTP
// status and body) names no line: the first line of its text (at most 200
// characters), else the status. None when it names lines (a JSON list,
// empty or not), when it is empty and when the provider simply had no line
// ("No usable IP was obtained"): that is "No matching IP found" to the user.
std::optional<QString> extractionFailure(int status, const QByteArray& body);

// Stored less than kRecentSeconds before `now`; an entry whose bind time is
// not a whole number never is.
bool isRecent(const TodayListModel& entry, qint64 now);

// The auto-proxy form's conditions on a line. A location value that is
// empty or "random" (any case) sets none; texts compare trimmed and in any
// case. The IP range applies only where its ends and the line's address
// all read as addresses.
class LineConditions {
 public:
  explicit LineConditions(const FilterModel& filter);
  bool passes(const TodayListModel& entry) const;
  // The conditions as the cycle's log line shows them.
  QString describe() const;

 private:
  QString country_, state_, city_, isp_, zip_;
  QString startIp_, endIp_;
};

// One entry shown at one port.
struct MirrorStep {
  int index = 0;  // in the stored list
  int port = 0;
};

// Where each of the first `limit` chosen entries (indexes into `entries`,
// newest first) is shown: at the port the engine reported for it. An entry
// that never had a port takes begin + its position among the chosen; one
// whose port a newer line or a free took away is not shown, and a position
// never takes a port that a reported line holds.
QList<MirrorStep> mirrorSteps(const QList<TodayListModel>& entries, const QList<int>& chosen,
                              int begin, int limit);

}  // namespace kiv::ui::auto_proxy
