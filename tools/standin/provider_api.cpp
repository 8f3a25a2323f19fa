/*
 * Adapts account handlers to signed-in routes and calls the context's remember hook when one is
 * set. Routes hold the context by reference, so it must outlive them.
 */
#include "provider_api.h"

#include "account_state.h"
#include "provider_envelope.h"

namespace kiv::standin {

void remember(ProviderContext& context) {
  if (context.remember) context.remember();
}

void addAccountRoute(HttpRouter& router, ProviderContext& context, std::string path,
                     AccountHandler handler) {
  addSignedInRoute(router, std::move(path), context.account.sessions,
                   [&context, handler](const HttpRequest& request, const std::string& user) {
                     return handler(request, context, user);
                   });
}

}  // namespace kiv::standin
