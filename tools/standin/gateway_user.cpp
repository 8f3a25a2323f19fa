#include "gateway_user.h"

namespace kiv::standin {

bool gatewayUserBelongsTo(std::string_view upstreamUser, std::string_view accountUser) {
  // Compare by prefix rather than by splitting at "-": account users may contain "-".
  if (accountUser.empty()) return false;
  if (upstreamUser.size() < accountUser.size() + 1 + kGatewayUserSuffix.size()) return false;
  if (!upstreamUser.starts_with(accountUser)) return false;
  if (upstreamUser[accountUser.size()] != '-') return false;
  return upstreamUser.ends_with(kGatewayUserSuffix);
}

}  // namespace kiv::standin
