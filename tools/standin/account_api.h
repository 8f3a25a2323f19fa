#pragma once

#include <string>

namespace kiv::standin {

class HttpRouter;
class StandinControls;

// The provider's account API as the engine calls it:
//   GET  "/api/get_continents_list" answers the gateway list, enciphered as a whole;
//   POST "/api/get_ip_balance" answers the IP balance of the session in header "session-id".
// Further account endpoints (sign-in, configuration, balances, favourites, ...) belong in
// files of their own that register on the same router, like this one.
void addAccountRoutes(HttpRouter& router, StandinControls& controls, std::string cipherKey);

}  // namespace kiv::standin
