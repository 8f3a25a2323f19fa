#pragma once

#include <string>

namespace kiv::standin {

class HttpRouter;
class StandinControls;

// The provider's account API as the engine calls it: GET "/api/get_continents_list"
// answers the gateway list, enciphered as a whole. The endpoints the user interface calls
// (sign-in, configuration, balances, favourites, ...) are in files of their own that
// register on the same router (see provider_api.h).
void addAccountRoutes(HttpRouter& router, StandinControls& controls, std::string cipherKey);

}  // namespace kiv::standin
