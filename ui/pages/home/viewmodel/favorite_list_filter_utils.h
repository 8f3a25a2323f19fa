#pragma once

#include <QList>
#include <QString>

#include "model/favoriteList_model.h"
#include "model/filter_model.h"

namespace kiv::ui {

// The filter of the favourites tab.
class FavoriteListFilterUtils {
 public:
  // The favourites that pass the filter, in their order. Country, state,
  // city and zip (the zip only when typed) each keep the favourites whose
  // value equals the filter's exactly, but only when some favourite has
  // that value; otherwise that criterion lets every favourite through. The
  // ISP text keeps those whose name or ISP contains it in any case; the IP
  // range keeps those inside it.
  static QList<FavoriteListModel> filterFavoriteList(const QList<FavoriteListModel>& favorites,
                                                     const FilterModel& filter);
};

}  // namespace kiv::ui
