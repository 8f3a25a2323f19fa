/*
 * Maps a row, a column and an item role to the value a list shows: text, a flag or a button
 * caption. Neither function keeps state, and an invalid QVariant means the cell has nothing for
 * that role.
 */
#include "pages/home/viewmodel/port_forward_cells.h"

#include "lang/tr.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "pages/home/viewmodel/list_cell_roles.h"
#include "utils/public_methods.h"

namespace kiv::ui {

QVariant portForwardCell(const PortForwardModel& row, PortColumn column, int role,
                         const QString& localAddress) {
  // Read once, so the status text and the buttons of a row cannot disagree.
  const bool bound = row.isUsed();
  switch (role) {
    case Qt::DisplayRole:
      switch (column) {
        case PortColumn::LocalIp:
          return localAddress;
        case PortColumn::Port:
          return row.port;
        case PortColumn::Status:
          return bound ? trKey("Used") : trKey("Free");
        case PortColumn::BindIp:
          return row.bindIP.value_or(QString());
        case PortColumn::Country:
          return row.Country.value_or(QString());
        case PortColumn::City:
          return row.city.value_or(QString());
        // The button columns have no display text; their captions come under kCellButtonRole.
        default:
          return {};
      }
    case kCountryFlagRole:
      return column == PortColumn::Country
                 ? GetCountryFlagWithStirng(row.Country.value_or(QString()))
                 : QVariant();
    case kCellButtonRole:
      // A free row has no line to release or copy, so it gets no caption in either button column.
      if (!bound) return {};
      if (column == PortColumn::Operate) return trKey("free");
      if (column == PortColumn::Copy) return trKey("Copy");
      return {};
    default:
      return {};
  }
}

QVariant invalidLineCell(const TodayListModel& entry, InvalidColumn column, int role) {
  // The captions depend on the column alone, so every entry offers both buttons whatever its
  // fields hold.
  if (role == kCellButtonRole) {
    if (column == InvalidColumn::Operate) return trKey("Reture IP");
    if (column == InvalidColumn::Release) return trKey("release");
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case InvalidColumn::InvalidTime:
      return entry.invalidTime.value_or(QString());
    case InvalidColumn::Port:
      return entry.BindPort.value_or(QString());
    case InvalidColumn::BindIp:
      return entry.ip;
    default:
      return {};
  }
}

}  // namespace kiv::ui
