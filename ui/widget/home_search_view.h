#pragma once

#include <QFrame>
#include <QProperty>

#include <functional>

#include "utils/list_table_model.h"
#include "utils/observable_list.h"
#include "widget/home_search_cell.h"

class QAbstractItemModel;
class QListView;

namespace kiv::ui {

// The drop-down under a location field: one row per candidate of a picker's
// list, in the list's order, following every change of the list while it
// is shown; a tap on a row reports the row's index. It knows neither its
// field nor what a pick means: its user places it, shows it while the
// field's open flag is up and hands the picked row to the picker.
class HomeSearchView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 227;
  // Every location drop-down is this high; longer lists scroll.
  static constexpr int kHeight = 180;

  using OnSelect = std::function<void(int row)>;

  template <class Record>
  HomeSearchView(const ObservableList<Record>& models, const QProperty<bool>& isDark,
                 OnSelect onSelect, QWidget* parent = nullptr)
      : HomeSearchView(isDark, std::move(onSelect), parent) {
    setRows(rowsOf(models));
  }

  QListView* list() const { return list_; }

 private:
  enum class Column { Row, Count };

  HomeSearchView(const QProperty<bool>& isDark, OnSelect onSelect, QWidget* parent);
  void setRows(QAbstractItemModel* rows);

  template <class Record>
  QAbstractItemModel* rowsOf(const ObservableList<Record>& models) {
    return new ListTableModel<Record, Column>(
        models,
        [](const Record& record, Column, int role) -> QVariant {
          const SearchRow row = searchRowOf(record);
          switch (role) {
            case Qt::DisplayRole:
              return row.label;
            case kSearchFlagRole:
              return row.flag;
            case kSearchNameRole:
              return row.name;
            case kSearchLabelWidthRole:
              return row.labelWidth;
            default:
              return {};
          }
        },
        [](Column, int) { return QVariant(); }, this);
  }

  const QProperty<bool>& isDark_;
  OnSelect onSelect_;
  QListView* list_ = nullptr;
};

}  // namespace kiv::ui
