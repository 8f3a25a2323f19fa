#pragma once

#include <QList>

#include <algorithm>
#include <concepts>
#include <utility>
#include <vector>

#include "utils/observable_list_base.h"

namespace kiv::ui {

// A list the screens show, owned by a controller. It is replaced whole with
// publish() (or assignment) or edited in place, and every change is announced
// as row ranges (see ObservableListBase), so a table model over it redraws
// only the rows that changed and every screen showing it sees the same order.
//
// Reads inside a QProperty binding make the binding depend on the list.
// UI thread only.
template <class Record>
class ObservableList : public ObservableListBase {
 public:
  explicit ObservableList(QObject* parent = nullptr) : ObservableListBase(parent) {}

  const QList<Record>& value() const {
    registerRead();
    return rows_;
  }
  qsizetype size() const {
    registerRead();
    return rows_.size();
  }
  const Record& at(qsizetype row) const {
    registerRead();
    return rows_.at(row);
  }

  ObservableList& operator=(QList<Record> rows) {
    publish(std::move(rows));
    return *this;
  }

  // Replaces the whole list. Announced as the rows removed from or added at
  // the end, and the runs of overlapping rows that differ (every overlapping
  // row when Record has no operator==).
  void publish(QList<Record> rows);

  // Sorts stably; announced as a change of every row.
  template <class Compare>
  void sortInPlace(Compare compare);

  void prepend(Record record);

  // Removes the rows `matches` accepts, one range per run of adjacent rows;
  // gives how many went.
  template <class Predicate>
  qsizetype removeIf(Predicate matches);

  // Announced as a change of that row; an equal record (where Record has
  // operator==) changes nothing.
  void replace(qsizetype row, Record record);

 private:
  struct RowRange {
    int first;
    int last;
  };

  static bool same(const Record& a, const Record& b) {
    if constexpr (std::equality_comparable<Record>) {
      return a == b;
    } else {
      return false;
    }
  }
  static std::vector<RowRange> differingRuns(const QList<Record>& before,
                                             const QList<Record>& after);
  void shrinkTo(qsizetype size);
  void growTo(const QList<Record>& rows);

  QList<Record> rows_;
};

template <class Record>
void ObservableList<Record>::publish(QList<Record> rows) {
  const auto changed = differingRuns(rows_, rows);
  const bool resized = rows.size() != rows_.size();
  // The rows that stay keep their old values until the rows at the end have
  // gone or come: a model may check that the neighbours of inserted or
  // removed rows did not change meanwhile.
  if (rows.size() < rows_.size()) shrinkTo(rows.size());
  if (rows.size() > rows_.size()) growTo(rows);
  rows_ = std::move(rows);
  for (const auto& run : changed) emit rowsChanged(run.first, run.last);
  if (resized || !changed.empty()) bumpRevision();
  emit published();
}

template <class Record>
template <class Compare>
void ObservableList<Record>::sortInPlace(Compare compare) {
  if (rows_.isEmpty()) return;
  std::stable_sort(rows_.begin(), rows_.end(), compare);
  emit rowsChanged(0, int(rows_.size()) - 1);
  bumpRevision();
}

template <class Record>
void ObservableList<Record>::prepend(Record record) {
  emit rowsAboutToBeInserted(0, 0);
  rows_.prepend(std::move(record));
  emit rowsInserted(0, 0);
  bumpRevision();
}

template <class Record>
template <class Predicate>
qsizetype ObservableList<Record>::removeIf(Predicate matches) {
  // Asked once per row before anything moves, then removed from the end so
  // that the rows still to go keep their numbers.
  std::vector<bool> doomed;
  doomed.reserve(rows_.size());
  for (const auto& record : std::as_const(rows_)) doomed.push_back(bool(matches(record)));
  qsizetype removed = 0;
  for (int last = int(rows_.size()) - 1; last >= 0; --last) {
    if (!doomed[last]) continue;
    int first = last;
    while (first > 0 && doomed[first - 1]) --first;
    emit rowsAboutToBeRemoved(first, last);
    rows_.remove(first, last - first + 1);
    emit rowsRemoved(first, last);
    removed += last - first + 1;
    last = first;
  }
  if (removed > 0) bumpRevision();
  return removed;
}

template <class Record>
void ObservableList<Record>::replace(qsizetype row, Record record) {
  Q_ASSERT(row >= 0 && row < rows_.size());
  if (same(rows_.at(row), record)) return;
  rows_[row] = std::move(record);
  emit rowsChanged(int(row), int(row));
  bumpRevision();
}

template <class Record>
auto ObservableList<Record>::differingRuns(const QList<Record>& before, const QList<Record>& after)
    -> std::vector<RowRange> {
  const int overlap = int(std::min(before.size(), after.size()));
  std::vector<RowRange> runs;
  for (int row = 0; row < overlap; ++row) {
    if (same(before.at(row), after.at(row))) continue;
    if (!runs.empty() && runs.back().last == row - 1) {
      runs.back().last = row;
    } else {
      runs.push_back({row, row});
    }
  }
  return runs;
}

template <class Record>
void ObservableList<Record>::shrinkTo(qsizetype size) {
  const int first = int(size);
  const int last = int(rows_.size()) - 1;
  emit rowsAboutToBeRemoved(first, last);
  rows_.remove(size, rows_.size() - size);
  emit rowsRemoved(first, last);
}

template <class Record>
void ObservableList<Record>::growTo(const QList<Record>& rows) {
  const int first = int(rows_.size());
  const int last = int(rows.size()) - 1;
  emit rowsAboutToBeInserted(first, last);
  if (rows_.isEmpty()) {
    rows_ = rows;  // Shares the new list instead of copying its rows.
  } else {
    rows_.append(rows.sliced(first));
  }
  emit rowsInserted(first, last);
}

}  // namespace kiv::ui
