#include "account_api.h"

#include "gateway_list.h"
#include "http_router.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

// A plain text: the gateway list is a message of the cipher, not JSON.
awaitable<HttpReply> continentsList(StandinControls& controls, const std::string& key) {
  HttpReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = gatewayListBody(controls.gatewayEntries(), controls.gatewayListFault(), key);
  co_return reply;
}

}  // namespace

void addAccountRoutes(HttpRouter& router, StandinControls& controls, std::string cipherKey) {
  router.add("GET", "/api/get_continents_list",
             [&controls, key = std::move(cipherKey)](const HttpRequest&) {
               return continentsList(controls, key);
             });
}

}  // namespace kiv::standin
