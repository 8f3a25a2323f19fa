#include "services/service_set.h"

#include "common/effects.h"
#include "http/request_headers.h"
#include "lang/tr.h"
#include "utils/key_value_store.h"

namespace kiv::ui {

ServiceSet::ServiceSet(const ServiceLeaves& leaves)
    : storage_(leaves.store, leaves.clock),
      http_(
          [this, &device = leaves.device, &clock = leaves.clock](const QUrl& target) {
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
                leaves.device,  leaves.language, delays_,     images_} {
  // What the user set up is kept in memory for this run; the user must know
  // that it will not be there at the next start.
  leaves.store.onWriteFailed([&effects = leaves.effects](const QString& path) {
    effects.showError(trKey("Settings cannot be saved: %1").arg(path));
  });
}

}  // namespace kiv::ui
