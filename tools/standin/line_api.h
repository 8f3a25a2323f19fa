#pragma once

#include <string>

namespace kiv::standin {

class HttpRouter;
class StandinControls;
class UserLists;

// The provider's line-resource API: POST "/v2/get_line_list" with a form (country, state,
// city, isp, postal, startip, endip, num, and the enciphered account user and pwd) answers
// {"code":0,"msg":"success","data":[lines...]}, or {"code":-1,"msg":"auth failed","data":null}
// when user and pwd don't decipher to an account. The lines handed out become per-IP
// entries of the account's today list.
void addLineRoutes(HttpRouter& router, StandinControls& controls, UserLists& lists,
                   std::string cipherKey);

}  // namespace kiv::standin
