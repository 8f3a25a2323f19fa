#pragma once

#include <cstddef>
#include <functional>

namespace kiv::standin {

class HttpRouter;
class RequestLog;
class StandinControls;
struct AccountState;

// Run-time control of a stand-in that runs as its own process, on the account API's
// server. These requests are not written to the request log.
//   POST "/__standin/config"          applies a JSON configuration (see applyConfig and
//                                     applyAccountConfig)
//   GET  "/__standin/config"          the current configuration
//   POST "/__standin/line_status"     takes an extracted line offline or back online
//   GET  "/__standin/upstream_logins" the user names the SOCKS services received
//   GET  "/__standin/log"             the request log kept in memory
// Each answers {"code":0,"msg":"success","data":...}, or code -1 with the error.
// `remember` keeps the accounts' day after a change.
void addAdminRoutes(HttpRouter& router, StandinControls& controls, AccountState& account,
                    RequestLog& log, std::size_t gatewayCount, std::function<void()> remember);

}  // namespace kiv::standin
