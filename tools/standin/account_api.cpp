#include "account_api.h"

#include "gateway_list.h"
#include "http_router.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

// Both answers are plain texts: the gateway list is a message of the cipher, not JSON.
awaitable<HttpReply> continentsList(StandinControls& controls, const std::string& key) {
  HttpReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = gatewayListBody(controls.gatewayEntries(), controls.gatewayListFault(), key);
  co_return reply;
}

awaitable<HttpReply> ipBalance(const HttpRequest& request, StandinControls& controls) {
  // The provider answers a request without a session as a signed-out one.
  if (request.header("session-id").empty()) {
    co_return HttpReply::json({{"code", -1}, {"msg", "please login"}, {"data", nullptr}});
  }
  co_return HttpReply::json(
      {{"code", 0}, {"msg", "success"}, {"data", {{"ip_num", controls.ipBalance()}}}});
}

}  // namespace

void addAccountRoutes(HttpRouter& router, StandinControls& controls, std::string cipherKey) {
  router.add("GET", "/api/get_continents_list",
             [&controls, key = std::move(cipherKey)](const HttpRequest&) {
               return continentsList(controls, key);
             });
  router.add("POST", "/api/get_ip_balance",
             [&controls](const HttpRequest& request) { return ipBalance(request, controls); });
}

}  // namespace kiv::standin
