#pragma once

#include <QString>
#include <QVariant>

#include <array>

#include "model/line_model.h"

namespace kiv::ui {

// The columns of the line list, left to right.
enum class LineColumn { ProxyIp, Ping, Country, State, City, Zip, Isp, Count };

// The relative widths of the columns, shared by the list's header and rows.
inline constexpr std::array<int, int(LineColumn::Count)> kLineColumnShares{2, 1, 1, 2, 2, 2, 2};

// The country column's flag, drawn before its text.
inline constexpr int kCountryFlagRole = Qt::UserRole + 1;

// The line list shows only the first two parts of an address: 203.0.113.7
// becomes 203.0.***.***. A text of fewer than three dotted parts stays whole.
QString maskedLineIp(const QString& ip);

// What a line list cell shows: its text (DisplayRole), and for the country
// column its flag (kCountryFlagRole). A line without a ping shows "32";
// other missing values show empty.
QVariant lineListCell(const LineModel& line, LineColumn column, int role);

}  // namespace kiv::ui
