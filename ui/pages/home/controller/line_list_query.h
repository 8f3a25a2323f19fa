#pragma once

#include "http/request_repository.h"
#include "model/filter_model.h"
#include "model/login_model.h"

namespace kiv::ui {

// The line-resource API's criteria for a list filter and `num` lines, asked
// for the stored account. A half-given IP range covers the given address's
// whole first octet; a range whose ends lie in different first octets, or
// with an end that has no readable first octet, is left out.
LineListQuery lineListQueryFor(const FilterModel& filter, const LoginInfoModel& account, int num);

}  // namespace kiv::ui
