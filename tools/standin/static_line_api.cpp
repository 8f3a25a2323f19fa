#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "provider_records.h"

namespace kiv::standin {
namespace {

// The account's static residential IPs are the stand-in's static-IP hosts, so that a
// binding of one reaches a host that answers. The provider puts the list in "ret_data" and
// reports in "msg" whether the account's identity is verified: the JSON value true, or false.
HttpReply staticLines(const HttpRequest&, ProviderContext& context, const std::string& user) {
  auto lines = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < context.staticHosts.size(); ++i) {
    lines.push_back(staticLineJson(i, context.staticHosts[i], context.staticPurchasedAt));
  }
  return HttpReply::json({{"code", kCodeSuccess},
                          {"msg", context.controls.identityVerified(user)},
                          {"ret_data", std::move(lines)}});
}

}  // namespace

void addStaticLineRoutes(HttpRouter& router, ProviderContext& context) {
  addAccountRoute(router, context, "/api/get_static_line", staticLines);
}

}  // namespace kiv::standin
