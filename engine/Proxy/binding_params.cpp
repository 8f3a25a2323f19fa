#include "Proxy/binding_params.h"

#include <fmt/format.h>

#include "Proxy/mask_ip.h"
#include "lib/utils/go_text.h"

namespace kiv::engine::proxy {

// Written directly rather than as a JSON tree: every binding logs this line,
// and building and walking a tree of fourteen keys cost more than the rest of
// the route's own work together.
std::string bindingParamsJson(const LineInfo& item) {
  return fmt::format(
      R"({{"area":{},"check_type":{},"client_ip_masked":{},"expired_time":{},"flow_limit":{},)"
      R"("operator":{},"pool_tag":{},"port":{},"region":{},"server_len":{},"session_id_len":{},)"
      R"("sn_len":{},"user_session_len":{},"user_type":{}}})",
      htmlSafeJsonString(item.Area), item.CheckType,
      htmlSafeJsonString(maskAfterLastDot(item.ClientIp)), item.ExpiredTime, item.FlowLimit,
      htmlSafeJsonString(item.Operator), htmlSafeJsonString(item.PoolTag), item.Port,
      htmlSafeJsonString(item.Region), item.Server.size(), item.SessionId.size(), item.Sn.size(),
      item.UserSession.size(), item.UserType);
}

}  // namespace kiv::engine::proxy
