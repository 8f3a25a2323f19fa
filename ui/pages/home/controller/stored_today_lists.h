#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

#include "model/todayList_model.h"
#include "utils/local_storage.h"

namespace kiv::ui {

// The signed-in user's stored today list and API today list (the lines
// extracted today, kept between starts) and the rules that change them. The
// binding, the batch, the auto-proxy loop, the engine's reports, the port
// table and the today list ask it, so the stored lists have one writer;
// LocalStorage only reads and stores the records.
class StoredTodayLists {
 public:
  explicit StoredTodayLists(LocalStorage& storage);

  // The lists without entries as old as the effective time; none when
  // nothing is stored.
  std::optional<QList<TodayListModel>> today() const;
  std::optional<QList<TodayListModel>> api() const;
  // The lists as they are, unaged and with nothing skipped.
  WholeRead<TodayListModel> wholeToday() const;
  WholeRead<TodayListModel> wholeApi() const;

  // A line bound from the line list or by a batch heads the today list.
  void prependToday(const TodayListModel& entry);
  // The lists as a merge or the auto-proxy loop left them.
  void replaceToday(const QList<TodayListModel>& list);
  void replaceApi(const QList<TodayListModel>& list);
  // Lines the engine reported it extracted, in one write: each frees its
  // port in the older entries and heads the API today list.
  void addReportedLines(const QList<TodayListModel>& entries);
  // Removes from `entries` (the API today list as read), in place, those
  // older than `seconds` and stores the rest as the API today list.
  void keepApiYoungerThan(QList<TodayListModel>& entries, qint64 seconds);

  // A line bound again takes its port in the API today list: every entry
  // of its address, or with `firstOnly` the first one. Stores only when an
  // entry changed. Throws when the list cannot be read.
  void bindApiEntries(const QString& ip, const QString& port, bool firstOnly);
  // A batch: for each address and port, the first API today entry of the
  // address takes the port. Nothing when the list is empty. Throws when the
  // list cannot be read.
  void bindApiBatch(const QList<QPair<QString, int>>& bound);
  // After a free: every API today entry counts as an extracted line again,
  // and those of the freed port (every port when none) are unbound.
  void releaseApiPorts(const std::optional<QString>& port);
  // The ports `gone` names left the engine: the entries bound to them, in
  // both lists, are unbound. A list that does not read whole is not written
  // back.
  void forgetPorts(const std::function<bool(int port)>& gone);
  // Every port went (a sign-out): every entry of both lists that carries
  // any binding mark loses it, as forgetPorts does.
  void dropAllBindingMarks();

 private:
  // Applies `change` to each list that reads whole, storing it when it
  // says it changed something.
  void changeBothWhole(const std::function<bool(QList<TodayListModel>&)>& change);

  LocalStorage& storage_;
};

// The port an entry is bound to (its bind port, else its port), 0 for none.
int todayEntryPort(const TodayListModel& entry);
// The entries bound to a port that `gone` names lose it; whether any did.
bool unbindGonePorts(QList<TodayListModel>& entries, const std::function<bool(int port)>& gone);

}  // namespace kiv::ui
