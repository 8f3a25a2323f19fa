#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

#include "http/request_headers.h"
#include "pages/home/model/model_json.h"

class QNetworkAccessManager;

namespace kiv::ui {

using ErrorCallback = std::function<void(int code, const QString& message)>;
// The answer as received: a decoded JSON value when the content type says
// JSON (and the body is JSON), else the body as a JSON text.
using AnswerCallback = std::function<void(const Json& answer)>;

// Sends one request of the user interface: a POST with a form body and the
// common headers, on a client made for this request alone.
//
//   HttpRequest::request("/api/set_port_session", form, "http://10.0.0.5:10456",
//                        [](int code, const QString& message) { ... },
//                        [](const Json& answer) { ... });
//
// Every HTTP status with its body is an answer and goes to `onSuccess`; a
// transport failure goes to `onError` as a NetError code and message (1004
// when the connection is not up within the connect time-out, 9999 for a
// refused one). Exactly one of the two runs, on a later turn of the event
// loop. There is no receive or send time-out.
class HttpRequest {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{20000};

  static void request(const QString& path, const Json& parameters, const QString& baseUrl,
                      ErrorCallback onError, AnswerCallback onSuccess);

  // A client for one request to `target`: redirects are answers (a POST is
  // never re-sent elsewhere with the session headers), and loopback hosts and
  // the engine's control port are reached without any system proxy.
  static QNetworkAccessManager* createInstance(const QUrl& target);
  static HeaderList _header(const QUrl& target) { return commonHeaders(target); }

  // The base URL joined with the path; the path alone when the base is empty.
  static QString joinedUrl(const QString& baseUrl, const QString& path);

  // Tests shorten the connect time-out; a zero duration restores 20 s.
  static void setConnectTimeoutForTesting(std::chrono::milliseconds timeout);
};

}  // namespace kiv::ui
