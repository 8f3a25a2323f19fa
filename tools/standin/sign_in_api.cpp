/*
 * Answers the account API's calls for signing in, registering, fetching a captcha, asking after a
 * browser sign-in and logging out. The handlers take form fields from the request, check them
 * against the controls and account state reached through the shared ProviderContext, and return
 * the provider's JSON answer. Login, registration and a completed browser sign-in all end in
 * openSession, which opens a session and builds the account's model. The route lambdas hold the
 * context by reference, so it must outlive the router's use of them.
 */
#include <algorithm>

#include "account_state.h"
#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "provider_records.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

// The provider's codes for refused sign-ins and registrations.
constexpr int kCodeWrongPassword = 5;
constexpr int kCodeWrongCaptcha = 3;
constexpr int kCodeEmailTaken = 4;
// The browser sign-in status answers this code with the account in "ret_data".
constexpr int kCodeBrowserSignedIn = 1;
// Logout answers it too; the user interface treats it as done.
constexpr int kCodeLoggedOut = 1;
constexpr std::size_t kMinimumPasswordLength = 6;

// Checks nothing itself: it opens a session for whatever account it is given, so a caller must
// have accepted the account first.
nlohmann::ordered_json openSession(ProviderContext& context, const HttpRequest& request,
                                   const Account& account) {
  const LoginFacts facts{.account = account,
                         .sessionId = context.account.sessions.open(account.user),
                         .ipBalance = context.controls.ipBalance(account.user),
                         .flowBalance = context.controls.flowBalance(account.user),
                         .callerIp = callerAddress(request)};
  return loginModelJson(facts, context.cipherKey);
}

HttpReply login(const HttpRequest& request, ProviderContext& context) {
  const auto user = formText(request, "username");
  const auto password = formText(request, "password");
  // A blank field gets the general failure before any comparison, so an empty password is not
  // reported as a wrong one.
  if (user.empty() || password.empty()) {
    return providerAnswer(kCodeFailure, "Please enter your account and password");
  }
  if (!context.controls.acceptsPlainLogin(user, password)) {
    return providerAnswer(kCodeWrongPassword, "Incorrect account or password");
  }
  return providerSuccess(openSession(context, request, {user, password}));
}

// The checks that only look at the text come first. A malformed email or short password therefore
// returns before the captcha is redeemed, and the account is added only after the captcha was
// right.
HttpReply registerAccount(const HttpRequest& request, ProviderContext& context) {
  const auto email = formText(request, "email");
  const auto password = formText(request, "password");
  if (email.find('@') == std::string::npos) {
    return providerAnswer(kCodeFailure, "Please enter a valid email address");
  }
  // The limit itself passes: "abcde" has size 5 and is refused, "abcdef" has size 6 and goes on.
  if (password.size() < kMinimumPasswordLength) {
    return providerAnswer(kCodeFailure, "The password must be at least 6 characters");
  }
  if (!context.account.captchas.redeem(formText(request, "captchaId"),
                                       formText(request, "captcha_verify"))) {
    return providerAnswer(kCodeWrongCaptcha, "Incorrect verification code");
  }
  const Account account{email, password};
  // One call both tests for the email and adds the account; when it refuses, no session is opened.
  if (!context.controls.addAccountIfNew(account)) {
    return providerAnswer(kCodeEmailTaken, "The email has been registered");
  }
  return providerSuccess(openSession(context, request, account));
}

HttpReply captcha(ProviderContext& context) {
  const auto issued = context.account.captchas.issue();
  return providerSuccess({{"img", issued.image}, {"captchaId", issued.id}});
}

// No device, no sign-in noted for the device, and a user who is not among the accounts all give
// the same "not logged in" answer.
HttpReply browserSignInStatus(const HttpRequest& request, ProviderContext& context) {
  const auto device = formText(request, "device");
  const auto user =
      device.empty() ? std::nullopt : context.account.sessions.takeDeviceSignIn(device);
  const auto accounts = context.controls.accounts();
  // The lambda tests user before reading it, so without a sign-in nothing matches. The local
  // accounts keeps the found iterator valid until openSession has used it.
  const auto account = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& a) { return user && a.user == *user; });
  if (account == accounts.end()) return providerAnswer(kCodeFailure, "not logged in");
  return HttpReply::json({{"code", kCodeBrowserSignedIn},
                          {"msg", "success"},
                          {"ret_data", openSession(context, request, *account)}});
}

HttpReply logout(const HttpRequest& request, ProviderContext& context) {
  const auto token = sessionToken(request);
  // Without a token there is nothing to close, yet the answer is the same, so a repeated logout
  // succeeds too.
  if (!token.empty()) context.account.sessions.close(token);
  return providerAnswer(kCodeLoggedOut, "Logout succeeded");
}

}  // namespace

void addSignInRoutes(HttpRouter& router, ProviderContext& context) {
  addProviderRoute(router, "POST", "/api/login",
                   [&context](const HttpRequest& request) { return login(request, context); });
  addProviderRoute(router, "POST", "/api/register", [&context](const HttpRequest& request) {
    return registerAccount(request, context);
  });
  addProviderRoute(router, "POST", "/api/getCaptcha",
                   [&context](const HttpRequest&) { return captcha(context); });
  addProviderRoute(
      router, "POST", "/api/google_login_status",
      [&context](const HttpRequest& request) { return browserSignInStatus(request, context); });
  addProviderRoute(router, "POST", "/api/logout",
                   [&context](const HttpRequest& request) { return logout(request, context); });
}

}  // namespace kiv::standin
