#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/filter_model.h"

namespace kiv::ui {

// The IP range of a list filter, read from its two ends as typed (trimmed).
// An end that is no address leaves that side open; when neither end is one,
// no address is inside. Ends given the wrong way round are swapped.
class FilterIpRange {
 public:
  explicit FilterIpRange(const FilterModel& filter);

  // Either end is given.
  bool given() const { return given_; }
  // Given, but neither end is an address: the range holds nothing.
  bool unreadable() const { return given_ && !low_ && !high_; }
  // Whether the address is inside; every address is while no range is given.
  bool contains(const QString& ip) const;

  // Keeps the entries whose `ip` is inside.
  template <class Entry>
  void narrow(QList<Entry>& list) const {
    if (!given_) return;
    list.removeIf([this](const Entry& entry) { return !contains(entry.ip); });
  }

 private:
  bool given_ = false;
  std::optional<quint32> low_;
  std::optional<quint32> high_;
};

}  // namespace kiv::ui
