#pragma once

#include <string>

namespace kiv::standin {

class AccountDay;
class HttpRouter;
class StandinControls;

// The provider's line-resource API: POST "/v2/get_line_list" with a form (country, state,
// city, isp, postal, startip, endip, num, and the enciphered account user and pwd) answers
// {"code":0,"msg":"success","data":[lines...]}, or {"code":-1,"msg":"auth failed","data":null}
// when user and pwd don't decipher to an account. Listing lines adds nothing to the
// account's today list: the lines handed out are only remembered, so that the gateway's
// charge of one of them knows it.
void addLineRoutes(HttpRouter& router, StandinControls& controls, AccountDay& day,
                   std::string cipherKey);

}  // namespace kiv::standin
