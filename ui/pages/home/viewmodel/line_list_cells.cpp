/*
 * Turns one line record into what a table cell draws: the flag role is answered first, every other
 * role except display text gets an empty variant, and display text picks a field by column.
 */
#include "pages/home/viewmodel/line_list_cells.h"

#include <QStringList>

#include "utils/public_methods.h"

namespace kiv::ui {

QString maskedLineIp(const QString& ip) {
  const QStringList parts = ip.split(QLatin1Char('.'));
  // Three parts are enough to be masked: "10.0.5" becomes "10.0.***.***", while "10.0" comes back
  // as it is.
  if (parts.size() < 3) return ip;
  return parts.at(0) + QLatin1Char('.') + parts.at(1) + QStringLiteral(".***.***");
}

QVariant lineListCell(const LineModel& line, LineColumn column, int role) {
  if (role == kCountryFlagRole) {
    return column == LineColumn::Country ? GetCountryFlagWithStirng(line.country) : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case LineColumn::ProxyIp:
      return maskedLineIp(line.ip);
    case LineColumn::Ping:
      return line.ping.value_or(QStringLiteral("32"));
    case LineColumn::Country:
      return line.country;
    case LineColumn::State:
      return line.state;
    case LineColumn::City:
      return line.city;
    case LineColumn::Zip:
      return line.postal.value_or(QString());
    case LineColumn::Isp:
      return line.isp.value_or(QString());
    case LineColumn::Count:
      break;
  }
  return {};
}

}  // namespace kiv::ui
