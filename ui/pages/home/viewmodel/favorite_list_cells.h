#pragma once

#include <QString>
#include <QVariant>

#include <array>

#include "model/favoriteList_model.h"

namespace kiv::ui {

// The columns of the favourites list, left to right; the star column has a
// fixed width, the others share the rest.
enum class FavoriteColumn {
  Star,
  ProxyIp,
  Ping,
  Country,
  State,
  City,
  Isp,
  ExtractTime,
  BindPort,
  Online,
  Remark,
  Count
};

inline constexpr int kFavoriteStarColumnWidth = 25;
// The columns' shares of the row, after the star's fixed width; a column
// too narrow for its title takes the title's width (the sort header fits
// them).
inline constexpr std::array<int, int(FavoriteColumn::Count)> kFavoriteColumnShares{0, 2, 1, 1, 1, 1,
                                                                                   1, 2, 2, 1, 2};

// A favourite counts as online only with the status "Online", written so.
bool isOnlineFavorite(const FavoriteListModel& favorite);

// What a favourites cell shows: its text (DisplayRole), the country's flag
// (kCountryFlagRole of the line list) and, on every cell, the row's shade
// (kRowToneRole): offline unless the favourite is online. `bindPort` is the
// local port the favourite's address is bound to, as the port table says.
QVariant favoriteListCell(const FavoriteListModel& favorite, FavoriteColumn column, int role,
                          const QString& bindPort);

}  // namespace kiv::ui
