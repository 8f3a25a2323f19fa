#include "admin_api.h"

#include "account_config.h"
#include "account_state.h"
#include "config_json.h"
#include "http_router.h"
#include "request_log.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

HttpReply success(nlohmann::ordered_json data) {
  return HttpReply::json({{"code", 0}, {"msg", "success"}, {"data", std::move(data)}});
}

nlohmann::ordered_json currentConfig(const StandinControls& controls, const AccountState& account,
                                     std::size_t gatewayCount) {
  // The account part is merged in by top-level key, so where both parts hold the same key, the
  // account part's value is the one reported.
  auto config = configJson(controls, gatewayCount);
  config.update(accountConfigJson(account));
  return config;
}

// A coroutine keeps its reference parameters as references. The request and the remember callback
// stored in the route's lambda must therefore live until it has finished.
awaitable<HttpReply> applyConfigRoute(const HttpRequest& request, StandinControls& controls,
                                      AccountState& account, RequestLog& log,
                                      std::size_t gatewayCount,
                                      const std::function<void()>& remember) {
  std::string failure;
  try {
    const auto config = nlohmann::json::parse(request.body);
    applyConfig(config, controls, log);
    applyAccountConfig(config, account);
  } catch (const std::exception& error) {
    // Bad JSON, a missing key, a wrong type and an unknown fault mode all arrive here as
    // exceptions and become a 400 reply that carries their text; remember is not called then.
    failure = error.what();
  }
  if (!failure.empty()) {
    co_return HttpReply::json({{"code", -1}, {"msg", failure}, {"data", nullptr}}, 400);
  }
  remember();
  co_return success(currentConfig(controls, account, gatewayCount));
}

// {"user": "...", "ip": "...", "online": false}: a line the account extracted goes offline
// (or back online), as when its exit stops answering.
HttpReply lineStatusRoute(const HttpRequest& request, AccountState& account,
                          const std::function<void()>& remember) {
  // With exceptions turned off, a malformed body gives a discarded value, which is not an object
  // and so gets the same 400 as missing fields.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // The object test must come first, because value() throws on anything else. A missing key yields
  // null and fails its type test, so the get calls below can't throw.
  if (!body.is_object() || !body.value("user", nlohmann::json()).is_string() ||
      !body.value("ip", nlohmann::json()).is_string() ||
      !body.value("online", nlohmann::json()).is_boolean()) {
    return HttpReply::json(
        {{"code", -1}, {"msg", "user, ip and online are required"}, {"data", nullptr}}, 400);
  }
  const bool found = account.lists.setTodayOnline(
      body["user"].get<std::string>(), body["ip"].get<std::string>(), body["online"].get<bool>());
  if (!found) {
    return HttpReply::json({{"code", -1}, {"msg", "no such line"}, {"data", nullptr}}, 404);
  }
  remember();
  return success(nullptr);
}

}  // namespace

void addAdminRoutes(HttpRouter& router, StandinControls& controls, AccountState& account,
                    RequestLog& log, std::size_t gatewayCount, std::function<void()> remember) {
  // The handlers hold references to the controls, the account state and the log, which must
  // outlive the router; the gateway count and the callback are copied into them.
  router.add(
      "POST", "/__standin/config",
      [&controls, &account, &log, gatewayCount, remember](const HttpRequest& request) {
        return applyConfigRoute(request, controls, account, log, gatewayCount, remember);
      },
      RouteLogging::Unlogged);
  router.add(
      "GET", "/__standin/config",
      [&controls, &account, gatewayCount](const HttpRequest&) {
        return ready(success(currentConfig(controls, account, gatewayCount)));
      },
      RouteLogging::Unlogged);
  router.add(
      "POST", "/__standin/line_status",
      [&account, remember](const HttpRequest& request) {
        return ready(lineStatusRoute(request, account, remember));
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
