/*
 * Serves two steps of a sign-in on one path. GET builds a form with a button for each account and
 * carries the device ID along in a hidden field; POST checks both values and marks the device as
 * signed in with the chosen user in the shared session table. No state is kept here between the
 * two requests, so the form has to bring back everything the second step needs.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "account_state.h"
#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "standin_controls.h"

// The provider's browser sign-in page, as the program opens it in the system browser:
// "/web/googlelogin?device=ID" offers the stand-in's accounts; choosing one completes the
// sign-in for that device, which the program's next status poll picks up.
namespace kiv::standin {
namespace {

constexpr std::string_view kPath = "/web/googlelogin";

// Goes over the input once and writes to a new string, so the "&" of an entity it has just added
// is not escaped again: "a<b" becomes "a&lt;b". Quotes are covered too because the results also go
// inside quoted attributes.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The body goes into the page as it is, so callers must escape any text they take from a request
// or an account. Doubled braces in the style rules are literal braces to fmt; only the single pair
// before the closing body tag is replaced.
HttpReply page(std::string_view body, unsigned status = 200) {
  return {status, "text/html; charset=utf-8",
          fmt::format(R"(<!doctype html><html><head><meta charset="utf-8">)"
                      R"(<title>Sign in - KIV Proxy (stand-in)</title><style>)"
                      R"(body{{font-family:sans-serif;max-width:420px;margin:64px auto;)"
                      R"(color:#1f2937}}button{{display:block;width:100%;margin:8px 0;)"
                      R"(padding:10px;font-size:15px;border:1px solid #d5d9e0;)"
                      R"(border-radius:6px;background:#fff;cursor:pointer}})"
                      R"(button:hover{{background:#f1f5fe}}</style></head><body>{}</body></html>)",
                      body)};
}

HttpReply chooser(const HttpRequest& request, const ProviderContext& context) {
  const auto device = findField(request.query, "device").value_or("");
  if (device.empty())
    return page("<h1>Sign-in link incomplete</h1><p>It names no device.</p>", 400);
  std::string buttons;
  for (const auto& account : context.controls.accounts()) {
    // The same escaped name serves as value and label. The browser decodes the entities, so the
    // form posts back the plain name that complete() compares.
    buttons +=
        fmt::format(R"(<button name="user" value="{0}">{0}</button>)", escaped(account.user));
  }
  return page(fmt::format(
      R"(<h1>Sign in with Google</h1><p>Choose the account that KIV S5 Proxy signs in with )"
      R"(on this device.</p><form method="post" action="{}">)"
      R"(<input type="hidden" name="device" value="{}">{}</form>)",
      kPath, escaped(device), buttons));
}

HttpReply complete(const HttpRequest& request, ProviderContext& context) {
  const auto device = formText(request, "device");
  const auto user = formText(request, "user");
  // Fetched once, so that both iterators below belong to the same list.
  const auto accounts = context.controls.accounts();
  const bool known = std::any_of(accounts.begin(), accounts.end(),
                                 [&](const Account& account) { return account.user == user; });
  // The posted fields need not come from the form, so the user is looked up again before the
  // session table is touched.
  if (device.empty() || !known) {
    return page("<h1>Not signed in</h1><p>The device or the account is unknown.</p>", 400);
  }
  context.account.sessions.markDeviceSignedIn(device, user);
  return page(fmt::format(
      "<h1>Signed in</h1><p>KIV S5 Proxy signs in as {} in a moment. This tab can be closed.</p>",
      escaped(user)));
}

}  // namespace

void addBrowserSignInRoutes(HttpRouter& router, ProviderContext& context) {
  addProviderRoute(router, "GET", std::string(kPath),
                   [&context](const HttpRequest& request) { return chooser(request, context); });
  addProviderRoute(router, "POST", std::string(kPath),
                   [&context](const HttpRequest& request) { return complete(request, context); });
}

}  // namespace kiv::standin
