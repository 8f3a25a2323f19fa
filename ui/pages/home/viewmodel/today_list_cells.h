#pragma once

#include <QString>
#include <QVariant>

#include "model/todayList_model.h"

namespace kiv::ui {

// The columns of the today list, left to right.
enum class TodayColumn {
  Star,
  ProxyIp,
  Tags,
  Ping,
  Country,
  State,
  City,
  Zip,
  Isp,
  ExtractTime,
  Port,
  Usable,
  Online,
  Status,
  ReturnIp,
  Count
};

// The tags of an entry, from its type.
enum TodayTag : int { kTagNone = 0, kTagApi = 1, kTagTraffic = 2 };
int todayTagsOf(const TodayListModel& entry);

// An entry is online exactly when its status is "Online".
bool isOnlineEntry(const TodayListModel& entry);

// A bind time (Unix seconds as text) in local time, "MM-dd HH:mm:ss"; empty
// when it is no number.
QString extractTimeText(const QString& bindTime);

// What a today-list cell shows: its text, and the roles of list_cell_roles.h
// (the country flag through kCountryFlagRole). `favorite` marks the star.
QVariant todayListCell(const TodayListModel& entry, TodayColumn column, int role, bool favorite);

}  // namespace kiv::ui
