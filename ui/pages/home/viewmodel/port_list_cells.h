#pragma once

#include <QVariant>

#include <array>

#include "pages/home/model/port_forward_model.h"

namespace kiv::ui {

// The columns of the auto-proxy tab's port list, left to right.
enum class AutoPortColumn { Port, Status, BindIp, Country, City, Count };

// The relative widths of the columns, shared by the list's header and rows.
inline constexpr std::array<int, int(AutoPortColumn::Count)> kAutoPortColumnShares{1, 1, 2, 2, 2};

// What a port row's cell shows: its text (DisplayRole), and for the country
// column the flag of the bound line's country (kCountryFlagRole). A free
// row shows "Free" and nothing else.
QVariant portListCell(const PortForwardModel& row, AutoPortColumn column, int role);

}  // namespace kiv::ui
