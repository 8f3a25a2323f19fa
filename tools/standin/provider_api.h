#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "http_types.h"

// The provider's endpoints that the user interface calls, one group per file, each
// registered on the router of the API that serves it. Answers use the provider's envelope
// {"code", "msg", "data"} (see provider_envelope.h); routes that need a signed-in account
// answer {"code":-1,"msg":"please login"} to a request whose "session-id" header is not a
// token that "/api/login", "/api/register" or the browser sign-in handed out.
namespace kiv::standin {

class HttpRouter;
class StandinControls;
struct AccountState;
struct ServiceUrls;

struct ProviderContext {
  StandinControls& controls;
  AccountState& account;
  const ServiceUrls& urls;  // filled at start
  std::string cipherKey;
  std::vector<std::string> staticHosts;  // addresses of the static-IP hosts
  // When the account's static IPs were bought (Unix seconds): their expiry times stay put
  // from one answer to the next.
  std::int64_t staticPurchasedAt = 0;
  // Keeps the accounts' day (balances, today lists, favourites) for the next run; every
  // route that changes them calls it.
  std::function<void()> remember{};
};

// The context's remember, when it has one.
void remember(ProviderContext& context);

// A POST route that needs a signed-in account: the handler gets the account's user name,
// and requests without a known session are answered pleaseLogin().
using AccountHandler = HttpReply (*)(const HttpRequest& request, ProviderContext& context,
                                     const std::string& user);
void addAccountRoute(HttpRouter& router, ProviderContext& context, std::string path,
                     AccountHandler handler);

// "/api/login", "/api/register", "/api/getCaptcha", "/api/google_login_status",
// "/api/logout".
void addSignInRoutes(HttpRouter& accountRouter, ProviderContext& context);
// "/api/get_ip_balance", "/api/get_flow_balance", "/user/exchange_ent_cdk_to_ip".
void addBalanceRoutes(HttpRouter& accountRouter, ProviderContext& context);
// "/api/config", "/api/check_update", "/api/advert", "/api/bulletin",
// "/api/get_partner_info", "/api/feedback", "/api/check_ip".
void addServiceInfoRoutes(HttpRouter& accountRouter, ProviderContext& context);
// "/v2/get_today_info", "/api/add_today_list", "/api/add_today_list_batch",
// "/api/return_ip".
void addTodayRoutes(HttpRouter& accountRouter, ProviderContext& context);
// "/api/fetch_collect_ips", "/api/add_collect_ip", "/api/del_collect_ip",
// "/api/update_collect_ip".
void addFavouriteRoutes(HttpRouter& accountRouter, ProviderContext& context);
// "/api/get_static_line".
void addStaticLineRoutes(HttpRouter& accountRouter, ProviderContext& context);
// "/v2/get_asn_list" on the account API; "/v2/get_area_list" and "/v2/get_zip_list" on the
// line-resource API.
void addLocationRoutes(HttpRouter& accountRouter, HttpRouter& lineRouter);
// The browser sign-in page "/web/googlelogin" (GET with ?device=, POST to complete).
void addBrowserSignInRoutes(HttpRouter& accountRouter, ProviderContext& context);
// GET pages the program loads from the stand-in: "/ipinfo" (the port check's address) and
// the pictures under "/assets/".
void addWebPageRoutes(HttpRouter& accountRouter);

}  // namespace kiv::standin
