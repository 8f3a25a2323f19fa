/*
 * Answers what one cell of the today list yields for each item-data role. todayListCell switches
 * on the role first; the column then decides whether that role has anything to say, and an empty
 * QVariant means it has not. Text and tones come from the two local helpers, while tags, online
 * state and time text are free functions. All of them work only from their arguments and keep
 * nothing between calls.
 */
#include "pages/home/viewmodel/today_list_cells.h"

#include <QDateTime>

#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "pages/home/viewmodel/list_cell_roles.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

// Star, Tags, Status and ReturnIp fall to the default and have no text, because they are drawn
// from the star, tags, button and link roles.
QVariant todayCellText(const TodayListModel& entry, TodayColumn column) {
  switch (column) {
    case TodayColumn::ProxyIp:
      return entry.ip;
    case TodayColumn::Ping:
      // The fallback covers only an absent ping; one that is present but empty is shown as it is.
      return entry.ping.value_or(QStringLiteral("32"));
    case TodayColumn::Country:
      return entry.country;
    case TodayColumn::State:
      return entry.state;
    case TodayColumn::City:
      return entry.city;
    case TodayColumn::Zip:
      return entry.postal;
    case TodayColumn::Isp:
      return entry.isp.value_or(QString());
    case TodayColumn::ExtractTime:
      return extractTimeText(entry.bind_time);
    case TodayColumn::Port:
      return entry.BindPort.value_or(QString());
    // Shown as the provider's words, in every language.
    case TodayColumn::Usable:
      return entry.usable.value_or(false) ? QStringLiteral("True") : QStringLiteral("False");
    case TodayColumn::Online:
      return isOnlineEntry(entry) ? trKey("Online") : trKey("offline");
    default:
      return {};
  }
}

// The tone can differ from the text: a usable entry that is offline reads "True" but is toned Bad,
// since Usable needs both conditions to be Good.
QVariant todayCellTone(const TodayListModel& entry, TodayColumn column) {
  const bool online = isOnlineEntry(entry);
  if (column == TodayColumn::Usable) {
    return QVariant::fromValue(online && entry.usable.value_or(false) ? CellTone::Good
                                                                      : CellTone::Bad);
  }
  if (column == TodayColumn::Online) {
    return QVariant::fromValue(online ? CellTone::Good : CellTone::Bad);
  }
  return QVariant::fromValue(CellTone::Plain);
}

}  // namespace

// The tags are bits, so type 4 gives 1 | 2 = 3, both tags, while type 1 gives 1 and type 3 gives
// 2. A missing type counts as 0 and gives none.
int todayTagsOf(const TodayListModel& entry) {
  const int type = entry.type.value_or(0);
  int tags = kTagNone;
  if (type == 1 || type == 4) tags |= kTagApi;
  if (type == 3 || type == 4) tags |= kTagTraffic;
  return tags;
}

// The comparison is exact, so "online" in small letters counts as offline.
bool isOnlineEntry(const TodayListModel& entry) { return entry.status == QLatin1String("Online"); }

QString extractTimeText(const QString& bindTime) {
  const auto seconds = readDecimalInteger(bindTime);
  if (!seconds) return {};
  return QDateTime::fromSecsSinceEpoch(*seconds).toString(QStringLiteral("MM-dd HH:mm:ss"));
}

QVariant todayListCell(const TodayListModel& entry, TodayColumn column, int role, bool favorite) {
  switch (role) {
    case Qt::DisplayRole:
      return todayCellText(entry, column);
    case kCountryFlagRole:
      return column == TodayColumn::Country ? GetCountryFlagWithStirng(entry.country) : QVariant();
    case kCellToneRole:
      return todayCellTone(entry, column);
    case kCellFitRole:
      return column == TodayColumn::Online;
    case kRowToneRole:
      return QVariant::fromValue(isOnlineEntry(entry) ? RowTone::Plain : RowTone::Offline);
    case kCellStarRole:
      // In the star column false still means an unmarked star; the empty value elsewhere means no
      // star at all.
      return column == TodayColumn::Star ? QVariant(favorite) : QVariant();
    case kCellTagsRole:
      return column == TodayColumn::Tags ? QVariant(todayTagsOf(entry)) : QVariant();
    // A missing isBind counts as not bound, so such an entry gets no button.
    case kCellButtonRole:
      return column == TodayColumn::Status && entry.isBind.value_or(false) ? trKey("Check")
                                                                           : QVariant();
    case kCellLinkRole:
      return column == TodayColumn::ReturnIp ? trKey("Apply") : QVariant();
    default:
      return {};
  }
}

}  // namespace kiv::ui
