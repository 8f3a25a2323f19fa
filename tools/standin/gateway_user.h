#pragma once

#include <string_view>

// The gateway's upstream user name: the account user, fourteen session fields joined by
// "-", and "-AUTH" at the end.
namespace kiv::standin {

inline constexpr std::string_view kGatewayUserSuffix = "-AUTH";

// True when `upstreamUser` belongs to the account `accountUser`: it starts with the account
// user followed by "-" and ends with "-AUTH". The session fields in between are not judged:
// they describe the line, which the stand-in does not check.
bool gatewayUserBelongsTo(std::string_view upstreamUser, std::string_view accountUser);

}  // namespace kiv::standin
