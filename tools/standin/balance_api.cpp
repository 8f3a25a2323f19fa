/*
 * Answers an account's balance queries and turns CD keys into IP balance. Queries read
 * StandinControls directly, while an exchange first redeems the key in the account's provider
 * content and then credits the IPs to the user. Each handler receives the user name from
 * addAccountRoute.
 */
#include "account_state.h"
#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "standin_controls.h"

namespace kiv::standin {
namespace {

HttpReply ipBalance(const HttpRequest&, ProviderContext& context, const std::string& user) {
  return providerSuccess({{"ip_num", context.controls.ipBalance(user)}});
}

HttpReply flowBalance(const HttpRequest&, ProviderContext& context, const std::string& user) {
  return providerSuccess({{"balance", context.controls.flowBalance(user)}});
}

HttpReply exchangeCdKey(const HttpRequest& request, ProviderContext& context,
                        const std::string& user) {
  const auto key = formText(request, "cdk");
  // An empty key is answered before the redemption, so it gets its own message instead of the one
  // for an invalid key.
  if (key.empty()) return providerAnswer(kCodeFailure, "Please enter the CD key");
  const auto result = context.account.content.redeemCdKey(key);
  switch (result.outcome) {
    case CdKeyOutcome::Redeemed: {
      // The credit comes before remember, so that what is kept already includes the new balance.
      const auto balance = context.controls.addIpBalance(user, result.ips);
      remember(context);
      return providerAnswer(kCodeSuccess, "Exchange successfully", {{"ip_num", balance}});
    }
    case CdKeyOutcome::AlreadyUsed:
      return providerAnswer(kCodeFailure, "The CD key has already been used");
    case CdKeyOutcome::Unknown:
      break;
  }
  return providerAnswer(kCodeFailure, "Invalid CD key");
}

}  // namespace

void addBalanceRoutes(HttpRouter& router, ProviderContext& context) {
  addAccountRoute(router, context, "/api/get_ip_balance", ipBalance);
  addAccountRoute(router, context, "/api/get_flow_balance", flowBalance);
  addAccountRoute(router, context, "/user/exchange_ent_cdk_to_ip", exchangeCdKey);
}

}  // namespace kiv::standin
