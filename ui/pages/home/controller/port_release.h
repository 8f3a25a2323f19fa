#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/port_forward_model.h"
#include "model/todayList_model.h"

// Which bound port rows a today list lets go. A row is a line the customer
// paid for: it is freed only on evidence that its line is over, never
// because a list is late or partial.
namespace kiv::ui::port_release {

struct ReleaseRules {
  // Seconds a line stays usable after it was bound.
  int effectiveTime = 86400;
  qint64 now = 0;
  // Rows bound at or after this time are kept whatever the list says: the
  // list was made before their binding (the time its request went out).
  std::optional<qint64> keepBoundSince{};
};

// The rows to free, by port. A bound row (never a static IP's) is freed
// when the list names its line only as offline or no longer usable, or when
// the row itself was bound effectiveTime seconds ago or earlier. A line the
// list merely lacks keeps its row. A row without its own bind time counts
// as bound now.
QStringList portsToRelease(const QList<PortForwardModel>& rows, const QList<TodayListModel>& list,
                           const ReleaseRules& rules);

// Gives every bound row that has no bind time of its own (rows stored
// before rows had one) the time `now`; whether any changed.
bool stampUnknownBindTimes(QList<PortForwardModel>& rows, qint64 now);

}  // namespace kiv::ui::port_release
