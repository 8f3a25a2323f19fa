#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace kiv::ui {

class Clock;
class DeviceInfo;
class LocalStorage;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Whether a request to this address may carry the session ("session-id",
// "uid", "username"): only the account API over https, or a loopback host.
// Any other plain-http host (the line-resource API, the engine on the LAN
// address) would expose the session token on the network.
bool mayCarrySession(const QUrl& target);

// Where the common headers come from: the stored sign-in and language, the
// device identifier and the clock.
struct HeaderSources {
  LocalStorage& storage;
  const DeviceInfo& device;
  const Clock& clock;
};

// The common headers in their fixed order, read from the settings store now:
// session-id, platform, language, lang, channel, uid, username, union-id,
// version, oem, timestamp. Absent values are left out, and so is any value
// with a line break or other control character, which could forge a header.
HeaderList commonHeaders(const QUrl& target, const HeaderSources& sources);

}  // namespace kiv::ui
