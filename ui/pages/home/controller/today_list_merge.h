#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/port_forward_model.h"
#include "model/todayList_model.h"

// The steps that turn the provider's today list and the stored API today
// list into the list the today tab shows. Plain functions over lists, so the
// controller runs them in one turn of the event loop.
namespace kiv::ui::today_merge {

// The provider's today-list types: per-IP billing and traffic billing.
inline constexpr int kIpBillingType = 0;
inline constexpr int kTrafficType = 3;

// An entry's bind time as whole Unix seconds; none when it is no number.
std::optional<qint64> bindSeconds(const TodayListModel& entry);

// Online and younger than the effective time (a bind time that is no number
// counts as 0, so as very old).
bool isFresh(const TodayListModel& entry, int effectiveTime, qint64 now);

// Marks one fetched entry: usable, and bound to the first port row whose
// address is the entry's when it is usable. The ISP text is trimmed.
void markFetched(TodayListModel& entry, const QList<PortForwardModel>& rows, int effectiveTime,
                 qint64 now);

// The stored API entries of the billing mode in force (tagged as API
// entries, in stored order), then the fetched ones in reverse.
QList<TodayListModel> joinWithApiEntries(const QList<TodayListModel>& fetched,
                                         const QList<TodayListModel>& api, bool ipBilling);

// Entries that are no longer usable lose their port; entries whose bind time
// is no number are left as they are.
void unbindStale(QList<TodayListModel>& list, int effectiveTime, qint64 now);

// One entry per address, in the order addresses first appear; a later entry
// takes the place only when it names an ISP and the kept one does not.
QList<TodayListModel> onePerAddress(const QList<TodayListModel>& list);

// Traffic billing: bound entries first. Per-IP billing: newest first (bind
// times compared as text). Then one entry per local port: the first in that
// order keeps it; entries without a port are all kept.
QList<TodayListModel> onePerPort(QList<TodayListModel> list, int type);

// The default order of the today list: bound, then usable and online, then
// online, then the rest; newest first within each.
bool defaultOrderBefore(const TodayListModel& a, const TodayListModel& b);

// Some entry has type 1 or 4 (API), some has 3 or 4 (traffic).
bool hasApiTag(const QList<TodayListModel>& list);
bool hasTrafficTag(const QList<TodayListModel>& list);

}  // namespace kiv::ui::today_merge
