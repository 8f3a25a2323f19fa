/*
 * Answers what one cell of a favourite holds, looking at the role first and the column second. The
 * row tone is the same for every column, the flag exists for the country column only, and the
 * remaining branch handles display text. Any other role gets an invalid QVariant, which Qt views
 * take as no data.
 */
#include "pages/home/viewmodel/favorite_list_cells.h"

#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "pages/home/viewmodel/list_cell_roles.h"
#include "pages/home/viewmodel/today_list_cells.h"
#include "utils/public_methods.h"

namespace kiv::ui {

bool isOnlineFavorite(const FavoriteListModel& favorite) {
  // The comparison is case-sensitive and uses the stored status, not a translated text: "online"
  // counts as offline. The row's tone and the text of the online column both come from here, so
  // they cannot disagree.
  return favorite.status == QStringLiteral("Online");
}

QVariant favoriteListCell(const FavoriteListModel& favorite, FavoriteColumn column, int role,
                          const QString& bindPort) {
  if (role == kRowToneRole) {
    return QVariant::fromValue(isOnlineFavorite(favorite) ? RowTone::Plain : RowTone::Offline);
  }
  if (role == kCountryFlagRole) {
    return column == FavoriteColumn::Country ? GetCountryFlagWithStirng(favorite.country)
                                             : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case FavoriteColumn::Star:
      return QString();
    case FavoriteColumn::ProxyIp:
      return favorite.ip;
    case FavoriteColumn::Ping:
      return favorite.ping.value_or(QStringLiteral("32"));
    case FavoriteColumn::Country:
      return favorite.country;
    case FavoriteColumn::State:
      return favorite.state;
    case FavoriteColumn::City:
      return favorite.city;
    case FavoriteColumn::Isp:
      return favorite.isp.value_or(QString());
    case FavoriteColumn::ExtractTime:
      return extractTimeText(favorite.bind_time);
    case FavoriteColumn::BindPort:
      // The port comes from the caller, since the port table and not the favourite decides it.
      return bindPort;
    case FavoriteColumn::Online:
      return isOnlineFavorite(favorite) ? trKey("Online") : trKey("offline");
    case FavoriteColumn::Remark:
      return favorite.remark.value_or(QString());
    // Count is the number of columns, not a column. It is listed so that the switch names every
    // enumerator and needs no default, which lets a compiler warn about a newly added column.
    case FavoriteColumn::Count:
      break;
  }
  return {};
}

}  // namespace kiv::ui
