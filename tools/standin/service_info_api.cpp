/*
 * Registers the provider's routes that need no session: configuration, update check, advert,
 * bulletins, partners, feedback and the caller's address. Most handlers ask the shared content
 * object for the current record at each request and wrap it in the envelope, so a change to the
 * content shows in the next answer. The update check alone compares what the caller sent with the
 * record.
 */
#include <charconv>

#include "account_state.h"
#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"
#include "service_urls.h"

namespace kiv::standin {
namespace {

// The update check's "no update" codes: none offered at all, or the caller already has it.
constexpr int kCodeNoUpdate = 2;
constexpr int kCodeUpToDate = 3;

// The whole text has to be a number: "", "12a", "1.5", "+3" and values beyond 64 bits all give the
// fallback, while "-3" is accepted.
std::int64_t numberOr(const std::string& text, std::int64_t fallback) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return text.empty() || error != std::errc() || stop != end ? fallback : value;
}

HttpReply checkUpdate(const HttpRequest& request, const ProviderContent& content) {
  const auto offer = content.updateOffer();
  if (!offer) return providerAnswer(kCodeNoUpdate, "It is already the latest version");
  // A missing or non-integer version counts as 0, which is newer only than a negative version from
  // the caller.
  const auto found = offer->find("version");
  const auto offered = found != offer->end() && found->is_number_integer()
                           ? found->get<std::int64_t>()
                           : std::int64_t{0};
  // For an offer of 200, a caller with 199 gets the record and one with 200 gets kCodeUpToDate. A
  // missing or unreadable version from the caller counts as 0.
  if (offered <= numberOr(formText(request, "version"), 0)) {
    return providerAnswer(kCodeUpToDate, "It is already the latest version");
  }
  return providerSuccess(*offer);
}

HttpReply advert(const ProviderContent& content) {
  auto popup = content.advert();
  if (!popup) return providerAnswer(kCodeFailure, "no advert");
  return providerSuccess(std::move(*popup));
}

// Only checks that there is some text; the content itself is not stored here.
HttpReply feedback(const HttpRequest& request) {
  if (formText(request, "content").empty()) {
    return providerAnswer(kCodeFailure, "Please enter the content");
  }
  return providerAnswer(kCodeSuccess, "Thank you for your feedback");
}

}  // namespace

// The handlers capture `context` or its content by reference, so both have to outlive the router's
// routes.
void addServiceInfoRoutes(HttpRouter& router, ProviderContext& context) {
  auto& content = context.account.content;
  addProviderRoute(router, "POST", "/api/config", [&context](const HttpRequest&) {
    // The URLs and the clock are read at each request, not at registration, so routes may be added
    // before the URLs are filled in.
    return providerSuccess(context.account.content.config(context.urls, unixNow()));
  });
  addProviderRoute(router, "POST", "/api/check_update", [&content](const HttpRequest& request) {
    return checkUpdate(request, content);
  });
  addProviderRoute(router, "POST", "/api/advert",
                   [&content](const HttpRequest&) { return advert(content); });
  addProviderRoute(router, "POST", "/api/bulletin",
                   [&content](const HttpRequest&) { return providerSuccess(content.bulletins()); });
  addProviderRoute(router, "POST", "/api/get_partner_info", [&context](const HttpRequest&) {
    return providerSuccess(context.account.content.partners(context.urls));
  });
  addProviderRoute(router, "POST", "/api/feedback", feedback);
  addProviderRoute(router, "POST", "/api/check_ip", [](const HttpRequest& request) {
    return providerSuccess({{"ip", callerAddress(request)}});
  });
}

}  // namespace kiv::standin
