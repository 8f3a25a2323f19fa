#include "admin_api.h"

#include "config_json.h"
#include "http_router.h"
#include "request_log.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

HttpReply success(nlohmann::ordered_json data) {
  return HttpReply::json({{"code", 0}, {"msg", "success"}, {"data", std::move(data)}});
}

awaitable<HttpReply> applyConfigRoute(const HttpRequest& request, StandinControls& controls,
                                      RequestLog& log, std::size_t gatewayCount) {
  std::string failure;
  try {
    applyConfig(nlohmann::json::parse(request.body), controls, log);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!failure.empty()) {
    co_return HttpReply::json({{"code", -1}, {"msg", failure}, {"data", nullptr}}, 400);
  }
  co_return success(configJson(controls, gatewayCount));
}

awaitable<HttpReply> ready(HttpReply reply) { co_return reply; }

}  // namespace

void addAdminRoutes(HttpRouter& router, StandinControls& controls, RequestLog& log,
                    std::size_t gatewayCount) {
  router.add(
      "POST", "/__standin/config",
      [&controls, &log, gatewayCount](const HttpRequest& request) {
        return applyConfigRoute(request, controls, log, gatewayCount);
      },
      RouteLogging::Unlogged);
  router.add(
      "GET", "/__standin/config",
      [&controls, gatewayCount](const HttpRequest&) {
        return ready(success(configJson(controls, gatewayCount)));
      },
      RouteLogging::Unlogged);
  router.add(
      "GET", "/__standin/upstream_logins",
      [&controls](const HttpRequest&) { return ready(success(upstreamLoginsJson(controls))); },
      RouteLogging::Unlogged);
  router.add(
      "GET", "/__standin/log",
      [&log](const HttpRequest&) {
        auto entries = nlohmann::ordered_json::array();
        for (auto& entry : log.entries()) entries.push_back(std::move(entry));
        return ready(success(std::move(entries)));
      },
      RouteLogging::Unlogged);
}

}  // namespace kiv::standin
