#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin_types.h"

namespace kiv::standin {

// The answer of the gateway list: {"code":0,"data":[{"id","ip","port","continents"}...]}
// enciphered with the message cipher under `key`, or the body a fault mode asks for.
std::string gatewayListBody(const std::vector<GatewayEntry>& entries, GatewayListFault fault,
                            std::string_view key);

}  // namespace kiv::standin
