#include "pages/home/controller/port_release.h"

#include <QHash>

#include "pages/home/controller/today_list_merge.h"

namespace kiv::ui::port_release {
namespace {

// What the list says about one line: still usable, over, or nothing.
enum class Verdict { None, Alive, Over };

Verdict verdictOf(const TodayListModel& entry, int effectiveTime, qint64 now) {
  if (entry.status != QLatin1String("Online")) return Verdict::Over;
  // A bind time that is no number tells nothing about the line's age.
  const auto bound = today_merge::bindSeconds(entry);
  if (!bound) return Verdict::None;
  return now - *bound < effectiveTime ? Verdict::Alive : Verdict::Over;
}

}  // namespace

QStringList portsToRelease(const QList<PortForwardModel>& rows, const QList<TodayListModel>& list,
                           const ReleaseRules& rules) {
  // One entry that calls the line usable keeps it, whatever the others say.
  QHash<QString, Verdict> verdicts;
  for (const TodayListModel& entry : list) {
    const Verdict verdict = verdictOf(entry, rules.effectiveTime, rules.now);
    Verdict& kept = verdicts[entry.ip];
    if (verdict == Verdict::Alive || (verdict == Verdict::Over && kept == Verdict::None)) {
      kept = verdict;
    }
  }
  QStringList released;
  for (const PortForwardModel& row : rows) {
    if (row.type == kPortFromStaticIP || !row.isUsed()) continue;
    const qint64 boundAt = row.bindTime.value_or(rules.now);
    if (rules.keepBoundSince && boundAt >= *rules.keepBoundSince) continue;
    const bool tooOld = rules.now - boundAt >= rules.effectiveTime;
    if (tooOld || verdicts.value(*row.bindIP, Verdict::None) == Verdict::Over) {
      released.append(row.port);
    }
  }
  return released;
}

bool stampUnknownBindTimes(QList<PortForwardModel>& rows, qint64 now) {
  bool changed = false;
  for (PortForwardModel& row : rows) {
    if (!row.isUsed() || row.bindTime) continue;
    row.bindTime = now;
    changed = true;
  }
  return changed;
}

}  // namespace kiv::ui::port_release
