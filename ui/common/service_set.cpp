/*
 * Wires the services together in one initialiser list, passing earlier members to later ones, and
 * gathers the references in services_.
 */
#include "common/service_set.h"

#include "http/request_headers.h"

namespace kiv::ui {

// Members are initialised in the order the class declares them, not the order written here, so a
// member whose constructor uses another must be declared after it.
ServiceSet::ServiceSet(const ServiceLeaves& leaves)
    : storage_(leaves.store, leaves.clock),
      http_(
          [this, &device = leaves.device, &clock = leaves.clock](const QUrl& target) {
            // Runs when headers are requested, not during construction. It captures this, so the
            // set must stay at its address.
            return commonHeaders(target, {storage_, device, clock});
          },
          leaves.connectTimeout),
      request_(http_, leaves.effects),
      repository_(request_, storage_),
      engine_(request_, leaves.ports.apiPort, leaves.bindRepeatDelay),
      channel_(leaves.hub, leaves.ports),
      udp_({storage_, events_, leaves.clock, leaves.random, shared_}, leaves.ports.udpPort),
      images_(leaves.imageCacheFolder, leaves.clock, ImageCache::kDefaultExpiry,
              leaves.connectTimeout),
      services_{leaves.effects, storage_,        repository_, engine_,      channel_,
                udp_,           events_,         shared_,     leaves.clock, leaves.random,
                leaves.device,  leaves.language, delays_,     images_} {}

}  // namespace kiv::ui
