#include "services/service_set.h"

#include <QTimer>

#include "common/effects.h"
#include "http/request_headers.h"
#include "lang/tr.h"
#include "utils/key_value_store.h"
#include "utils/unreadable_settings.h"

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
  // Before anything reads the store: a file it can make nothing of would
  // start the program signed out without a word. It is said once the
  // start's own notices are up (the port range, expired ports), since a
  // toast replaces the one before it.
  if (const auto aside = setAsideUnreadableSettings(leaves.store, storage_, leaves.clock)) {
    const QString notice =
        trKey(
            "The settings could not be read; they were moved to %1 and the program starts "
            "afresh.")
            .arg(*aside);
    QTimer::singleShot(0, &notices_,
                       [&effects = leaves.effects, notice] { effects.showError(notice); });
  }
}

}  // namespace kiv::ui
