#pragma once

#include <QList>
#include <QVariant>

#include <array>

#include "model/staticIP_model.h"

namespace kiv::ui {

// The columns of the static-IP list, left to right.
enum class StaticIpColumn { Ip, Ping, Country, BindPort, Usable, ExpireTime, DaysRemaining, Count };

// The relative widths of the columns, shared by the list's header and rows.
inline constexpr std::array<int, int(StaticIpColumn::Count)> kStaticIpColumnShares{2, 1, 1, 1,
                                                                                   1, 2, 1};

// The "Usable" cell's verdict (true: usable), which picks its colour.
inline constexpr int kUsableRole = Qt::UserRole + 2;

// A static IP bought for a month counts as expiring soon in its last week.
inline constexpr qint64 kExpiringSoonSeconds = 7 * 86400;

// Whole days from `nowMilliseconds` until the expiry, cut toward zero: 36
// hours ahead is 1, 12 hours ago is 0, 60 hours ago is -2.
qint64 staticIpDaysRemaining(qint64 expireSeconds, qint64 nowMilliseconds);

// What a static-IP list cell shows at `nowMilliseconds`: its text
// (DisplayRole), the country column's flag (the flag role of the line list)
// and the usable column's verdict (kUsableRole). An IP is usable up to and
// including its second of expiry. The expiry is shown in local time as
// year-month-day hour:minute; a missing ping shows "32", other missing
// values show empty.
QVariant staticIpListCell(const StaticIPModel& staticIp, StaticIpColumn column, int role,
                          qint64 nowMilliseconds);

// How many of the IPs are still usable but run out within the next
// kExpiringSoonSeconds.
int expiringSoonCount(const QList<StaticIPModel>& list, qint64 nowSeconds);

}  // namespace kiv::ui
