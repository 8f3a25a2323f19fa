#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace kiv::ui {

// The body of a 2xx answer, or none for a transport failure, another status
// or a redirect that leaves http and https.
using PlainGetDone = std::function<void(const std::optional<QByteArray>& body)>;

// Fetches a public file (a picture) with a bare GET: no session headers, so
// nothing about the user goes to third-party hosts. As for the request
// layer, each fetch has a client of its own, loopback is reached without
// any proxy and only the connection has a time-out. `done` runs once, on a
// later turn of the event loop, unless `owner` is destroyed first.
void plainGet(const QUrl& url, std::chrono::milliseconds connectTimeout, QObject* owner,
              PlainGetDone done);

}  // namespace kiv::ui
