#include "http_router.h"
#include "location_data.h"
#include "provider_api.h"
#include "provider_envelope.h"

namespace kiv::standin {

// The tables are the same for every account, so no session is needed.
void addLocationRoutes(HttpRouter& accountRouter, HttpRouter& lineRouter) {
  addProviderRoute(accountRouter, "POST", "/v2/get_asn_list",
                   [](const HttpRequest&) { return providerSuccess(asnList()); });
  addProviderRoute(lineRouter, "POST", "/v2/get_area_list",
                   [](const HttpRequest&) { return providerSuccess(areaList()); });
  addProviderRoute(lineRouter, "POST", "/v2/get_zip_list",
                   [](const HttpRequest&) { return providerSuccess(zipList()); });
}

}  // namespace kiv::standin
