/*
 * Reads both ends into numbers once, so contains() has to parse only the address it is asked
 * about.
 */
#include "pages/home/viewmodel/filter_ip_range.h"

#include <utility>

#include "utils/ipv4_number.h"

namespace kiv::ui {

FilterIpRange::FilterIpRange(const FilterModel& filter) {
  const QString start = filter.startIp.value_or(QString()).trimmed();
  const QString end = filter.endIp.value_or(QString()).trimmed();
  given_ = !start.isEmpty() || !end.isEmpty();
  low_ = ipv4Number(start);
  high_ = ipv4Number(end);
}

bool FilterIpRange::contains(const QString& ip) const {
  if (!given_) return true;
  if (unreadable()) return false;
  quint32 from = low_.value_or(0);
  quint32 to = high_.value_or(0xFFFFFFFFu);
  if (to < from) std::swap(from, to);
  const auto number = ipv4Number(ip);
  return number && *number >= from && *number <= to;
}

}  // namespace kiv::ui
