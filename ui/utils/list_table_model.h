#pragma once

#include <QAbstractTableModel>
#include <QVariant>

#include <functional>
#include <type_traits>

#include "utils/display_text.h"
#include "utils/observable_list.h"

namespace kiv::ui {

// A table over one ObservableList: one row per record, one column per value
// of Column before Column::Count. It holds no rows of its own and turns each
// announced change of the list into the matching model signals, so a view
// redraws the changed rows instead of resetting.
//
// The list must outlive the model.
template <class Record, class Column>
requires std::is_enum_v<Column> && requires { Column::Count; }
class ListTableModel : public QAbstractTableModel {
 public:
  using CellData = std::function<QVariant(const Record& record, Column column, int role)>;
  using HeaderData = std::function<QVariant(Column column, int role)>;

  ListTableModel(const ObservableList<Record>& list, CellData cell, HeaderData header,
                 QObject* parent = nullptr)
      : QAbstractTableModel(parent),
        list_(list),
        cell_(std::move(cell)),
        header_(std::move(header)) {
    followList();
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(list_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : kColumns;
  }

  // Every text a cell gives is drawn without direction controls (see
  // display_text.h): cells, tooltips and drop-down rows all come from here.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    return displayValue(cell_(list_.at(index.row()), Column(index.column()), role));
  }

  // Horizontal headers come from the header function, row numbers from Qt.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override {
    if (orientation == Qt::Horizontal && section >= 0 && section < kColumns) {
      return header_(Column(section), role);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
  }

 private:
  static constexpr int kColumns = int(Column::Count);

  void followList() {
    const auto* list = &list_;
    connect(list, &ObservableListBase::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(list, &ObservableListBase::rowsInserted, this, [this] { endInsertRows(); });
    connect(list, &ObservableListBase::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(list, &ObservableListBase::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(list, &ObservableListBase::rowsChanged, this, [this](int first, int last) {
      emit dataChanged(index(first, 0), index(last, kColumns - 1));
    });
  }

  const ObservableList<Record>& list_;
  CellData cell_;
  HeaderData header_;
};

}  // namespace kiv::ui
