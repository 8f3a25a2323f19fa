#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace kiv::ui {

// What a server answered: its HTTP status and the body, whatever the status.
struct GetAnswer {
  int status = 0;
  QByteArray body;
};

// The answer, or none with the request layer's message for a transport
// failure ("Connection timed out!" over the time limit, "Network exception,
// please check your network!" for a refused or broken connection).
using GetDone = std::function<void(const std::optional<GetAnswer>& answer, const QString& error)>;

// A bare GET of a local address: no session headers, no redirects followed
// (a redirect is an answer like any other status), no system proxy for
// loopback. The whole exchange, connection and body, must finish within
// `limit`, so a server that never answers costs at most that long. `done`
// runs once, on a later turn of the event loop, unless `owner` is destroyed
// first.
void timedGet(const QUrl& url, std::chrono::milliseconds limit, QObject* owner, GetDone done);

}  // namespace kiv::ui
