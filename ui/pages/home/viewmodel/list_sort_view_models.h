#pragma once

#include <QObject>
#include <QProperty>
#include <QString>

#include <memory>
#include <variant>

#include "model/favoriteList_model.h"
#include "model/line_model.h"
#include "model/todayList_model.h"
#include "utils/observable_list.h"

namespace kiv::ui {

// The codes the sort headers pass. The three lists share 1 to 7; the today
// list adds bind time, usable and status; the favourites' status is 8.
enum SortCode : int {
  kSortIp = 1,
  kSortPing,
  kSortCountry,
  kSortState,
  kSortCity,
  kSortZip,
  kSortIsp,
  kSortExtractTime,
  kSortUsable,
  kSortTodayStatus,
};
inline constexpr int kSortFavoriteStatus = 8;

// The value an entry is sorted by: a number or a text, or none when the
// entry lacks it.
using SortKey = std::variant<std::monostate, qint64, QString>;

// Whether `a` goes before `b`. Entries without the value come first in either
// direction, then the values in the asked direction (texts by character
// code). This is a strict weak ordering, as std::stable_sort needs: treating
// a missing value as equal to everything is not one.
bool sortsBefore(const SortKey& a, const SortKey& b, bool ascending);

// The sort marks of one list: per code whether the list was last sorted by
// it ascending or descending. The header asks nextDirection for each press.
class ListSortViewModel : public QObject {
  Q_OBJECT
 public:
  ListSortViewModel(int codeCount, QObject* parent);

  int codeCount() const { return codeCount_; }
  // Codes 1 to codeCount().
  const QProperty<bool>& ascending(int code) const;
  const QProperty<bool>& descending(int code) const;
  // A press on a title sorts ascending, unless the list was last sorted by
  // that code ascending: then descending.
  bool nextDirection(int code);
  // Every mark false: a new list arrived in the provider's order.
  void clearSort();

 protected:
  // Sorts stably by the key and marks the code; a list of fewer than two
  // entries and an unknown code change nothing, the marks included.
  template <class Record, class KeyOf>
  void sortBy(ObservableList<Record>& list, int code, bool ascending, KeyOf keyOf) {
    if (code < 1 || code > codeCount_ || list.size() < 2) return;
    markSortedBy(code, ascending);
    list.sortInPlace([&](const Record& a, const Record& b) {
      return sortsBefore(keyOf(a, code), keyOf(b, code), ascending);
    });
  }

 private:
  void markSortedBy(int code, bool ascending);

  int codeCount_;
  std::unique_ptr<QProperty<bool>[]> ascending_;
  std::unique_ptr<QProperty<bool>[]> descending_;
};

// The line list: codes 1 to 7.
class ProxyListSortViewModel : public ListSortViewModel {
  Q_OBJECT
 public:
  explicit ProxyListSortViewModel(QObject* parent = nullptr);
  void proxyListSort(ObservableList<LineModel>& list, int code, bool ascending);
  static SortKey keyOf(const LineModel& line, int code);
};

// The today list: codes 1 to 10.
class TodayListSortViewModel : public ListSortViewModel {
  Q_OBJECT
 public:
  explicit TodayListSortViewModel(QObject* parent = nullptr);
  void todayListSort(ObservableList<TodayListModel>& list, int code, bool ascending);
  static SortKey keyOf(const TodayListModel& entry, int code);
};

// The favourites: codes 1 to 8 (6 postal code, 7 ISP, 8 status).
class FavoriteListSortViewModel : public ListSortViewModel {
  Q_OBJECT
 public:
  explicit FavoriteListSortViewModel(QObject* parent = nullptr);
  void favoriteListSort(ObservableList<FavoriteListModel>& list, int code, bool ascending);
  static SortKey keyOf(const FavoriteListModel& favorite, int code);
};

}  // namespace kiv::ui
