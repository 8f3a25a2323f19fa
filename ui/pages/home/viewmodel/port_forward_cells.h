#pragma once

#include <QString>
#include <QVariant>

#include "model/port_forward_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

// The columns of the port-forward list, left to right.
enum class PortColumn { LocalIp, Port, Status, BindIp, Country, City, Operate, Copy, Count };

// What a port-forward cell shows: a bound row offers "free" and "Copy"
// buttons, a free row nothing in those two columns. `localAddress` is the
// address every row is reached on.
QVariant portForwardCell(const PortForwardModel& row, PortColumn column, int role,
                         const QString& localAddress);

// The columns of the invalid-line list, left to right.
enum class InvalidColumn { InvalidTime, Port, BindIp, Operate, Release, Count };

// What an invalid-line cell shows: the time the line was found dead, its
// port and address, and the "Reture IP" and "release" buttons.
QVariant invalidLineCell(const TodayListModel& entry, InvalidColumn column, int role);

}  // namespace kiv::ui
