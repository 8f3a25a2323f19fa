/*
 * Lists, adds, removes and annotates the favourite lines of one account. The handlers that change
 * something find their line by the form's "ip" and "sn", ask the account's shared lists for the
 * change and call remember after the lists have answered Done. A refused change leaves early with
 * a provider failure answer, so remember is not reached.
 */
#include "account_state.h"
#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "provider_records.h"

namespace kiv::standin {
namespace {

// The favourites of traffic billing are asked for with "type" "flow"; the others without.
bool wantedKind(const FavouriteEntry& entry, bool traffic) {
  // Compares two yes/no answers: a kTodayTraffic entry asked for without "flow" gives true ==
  // false and is left out.
  return (entry.line.type == kTodayTraffic) == traffic;
}

struct LineRef {
  std::string ip;
  std::string serial;  // plain; empty matches any serial of the IP
};

// The serial goes through plainSerial with the context's key, because the lists are searched by
// its plain form.
LineRef lineRefOf(const HttpRequest& request, const ProviderContext& context) {
  return {formText(request, "ip"), plainSerial(formText(request, "sn"), context.cipherKey)};
}

HttpReply fetch(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  // The session names the account; the form's enciphered "username" says the same.
  const bool traffic = formText(request, "type") == "flow";
  // Made an array explicitly, so that an account without matching favourites gets [] and not null.
  auto items = nlohmann::ordered_json::array();
  for (const auto& entry : context.account.lists.favourites(user)) {
    if (wantedKind(entry, traffic)) items.push_back(favouriteItemJson(entry, user));
  }
  return providerSuccess(std::move(items));
}

HttpReply collect(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  const auto ref = lineRefOf(request, context);
  auto& lists = context.account.lists;
  // An empty IP skips the lookup and ends in the same failure answer as a line that isn't found.
  auto line = ref.ip.empty() ? std::nullopt : lists.findToday(user, ref.ip, ref.serial);
  if (!line) return providerAnswer(kCodeFailure, "This record was not found in Today's list");
  // The line is moved out here, which is why the answer below takes the IP from ref.
  if (lists.addFavourite(user, {std::move(*line), {}, unixNow()}) != ListChange::Done) {
    return providerAnswer(kCodeFailure, "The IP has already been collected");
  }
  remember(context);
  return providerAnswer(kCodeSuccess, "IP collection succeeded", {{"ip", ref.ip}});
}

HttpReply uncollect(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  const auto ref = lineRefOf(request, context);
  // The empty IP is tested first; || then keeps removeFavourite from being called at all.
  if (ref.ip.empty() ||
      context.account.lists.removeFavourite(user, ref.ip, ref.serial) != ListChange::Done) {
    return providerAnswer(kCodeFailure, "The IP is not in the favourites");
  }
  remember(context);
  return providerAnswer(kCodeSuccess, "Unfavorite succeeded", {{"ip", ref.ip}});
}

HttpReply setRemark(const HttpRequest& request, ProviderContext& context, const std::string& user) {
  const auto ref = lineRefOf(request, context);
  const auto text = formText(request, "remark");
  // The text is passed on unchecked for emptiness, unlike the IP.
  if (ref.ip.empty() ||
      context.account.lists.setRemark(user, ref.ip, ref.serial, text) != ListChange::Done) {
    return providerAnswer(kCodeFailure, "The IP is not in the favourites");
  }
  remember(context);
  return providerSuccess({{"ip", ref.ip}, {"remark", text}});
}

}  // namespace

void addFavouriteRoutes(HttpRouter& router, ProviderContext& context) {
  addAccountRoute(router, context, "/api/fetch_collect_ips", fetch);
  addAccountRoute(router, context, "/api/add_collect_ip", collect);
  addAccountRoute(router, context, "/api/del_collect_ip", uncollect);
  addAccountRoute(router, context, "/api/update_collect_ip", setRemark);
}

}  // namespace kiv::standin
