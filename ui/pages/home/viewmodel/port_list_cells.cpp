#include "pages/home/viewmodel/port_list_cells.h"

#include "lang/tr.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "utils/public_methods.h"

namespace kiv::ui {

QVariant portListCell(const PortForwardModel& row, PortColumn column, int role) {
  const QString country = row.isUsed() ? row.Country.value_or(QString()) : QString();
  if (role == kCountryFlagRole) {
    return column == PortColumn::Country ? GetCountryFlagWithStirng(country) : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case PortColumn::Port:
      return row.port;
    case PortColumn::Status:
      return trKey(row.isUsed() ? "Used" : "Free");
    case PortColumn::BindIp:
      return row.bindIP.value_or(QString());
    case PortColumn::Country:
      return country;
    case PortColumn::City:
      return row.isUsed() ? row.city.value_or(QString()) : QString();
    case PortColumn::Count:
      break;
  }
  return {};
}

}  // namespace kiv::ui
