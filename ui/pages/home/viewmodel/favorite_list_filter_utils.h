#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "pages/home/model/favoriteList_model.h"
#include "pages/home/model/filter_model.h"

namespace kiv::ui {

// A dotted IPv4 text as its number (a·16777216 + b·65536 + c·256 + d); none
// unless it has exactly four parts, each a whole number from 0 to 255.
std::optional<quint32> ipv4Number(const QString& text);

// The IP range of a list filter, as the today list and the favourites read
// it: given when either trimmed end is non-empty. An end that is no address
// leaves that side open; with neither end an address nothing matches. Ends
// given the wrong way round are swapped.
class IpRangeCriterion {
 public:
  IpRangeCriterion(const std::optional<QString>& start, const std::optional<QString>& end);
  bool isGiven() const { return given_; }
  // Whether an entry's address lies in the range, both ends included.
  bool matches(const QString& ip) const;

 private:
  bool given_ = false;
  bool usable_ = false;
  quint32 low_ = 0;
  quint32 high_ = 0;
};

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
