/*
 * Supplies the text and flag of one port row in the auto-proxy tab, from the row alone.
 */
#include "pages/home/viewmodel/port_list_cells.h"

#include "lang/tr.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "utils/public_methods.h"

namespace kiv::ui {

QVariant portListCell(const PortForwardModel& row, AutoPortColumn column, int role) {
  // Blank for a free row even if the model still carries a country, and shared by the flag and the
  // text so both change together.
  const QString country = row.isUsed() ? row.Country.value_or(QString()) : QString();
  if (role == kCountryFlagRole) {
    return column == AutoPortColumn::Country ? GetCountryFlagWithStirng(country) : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case AutoPortColumn::Port:
      return row.port;
    case AutoPortColumn::Status:
      return trKey(row.isUsed() ? "Used" : "Free");
    case AutoPortColumn::BindIp:
      return row.bindIP.value_or(QString());
    case AutoPortColumn::Country:
      return country;
    case AutoPortColumn::City:
      return row.isUsed() ? row.city.value_or(QString()) : QString();
    // Count is listed instead of a default, so compilers can warn when a new column is left out.
    case AutoPortColumn::Count:
      break;
  }
  return {};
}

}  // namespace kiv::ui
