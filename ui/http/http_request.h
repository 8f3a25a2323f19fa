#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include "http/http_exception.h"
#include "http/request_headers.h"
#include "model/model_json.h"

class QNetworkAccessManager;
class QObject;

namespace kiv::ui {

using ErrorCallback = std::function<void(int code, const QString& message)>;
// A transport failure with whether the request had been written to the server.
using FailureCallback = std::function<void(const NetFailure& failure)>;
// The answer as received: a decoded JSON value when the content type says
// JSON (and the body is JSON), else the body as a JSON text.
using AnswerCallback = std::function<void(const Json& answer)>;

// Where the headers of a request come from (the common headers in the
// program); tests may send none.
using HeaderSource = std::function<HeaderList(const QUrl& target)>;

// Sends the requests of the user interface: a POST with a form body and the
// common headers, on a client made for each request alone.
//
//   http.request("/api/set_port_session", form, "http://10.0.0.5:10456",
//                [](int code, const QString& message) { ... },
//                [](const Json& answer) { ... });
//
// Every HTTP status with its body is an answer and goes to `onSuccess`; a
// transport failure goes to `onError` as a NetError code and message (1004
// when the connection is not up within the connect time-out, 9999 for a
// refused one). Exactly one of the two runs, on a later turn of the event
// loop. There is no receive or send time-out.
class HttpRequest {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{20000};

  explicit HttpRequest(HeaderSource headers = {},
                       std::chrono::milliseconds connectTimeout = kConnectTimeout);
  // Ends the requests still under way without calling their callbacks.
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  void request(const QString& path, const Json& parameters, const QString& baseUrl,
               ErrorCallback onError, AnswerCallback onSuccess) const;
  // The same, telling a failure whether the request had been written to the
  // server: a caller that repeats a request elsewhere does so only when it
  // had not, since the server may have acted on a request it received.
  void send(const QString& path, const Json& parameters, const QString& baseUrl,
            FailureCallback onFailure, AnswerCallback onSuccess) const;

  std::chrono::milliseconds connectTimeout() const { return connectTimeout_; }
  // Tests shorten it; a zero duration restores 20 s.
  void setConnectTimeout(std::chrono::milliseconds timeout);

  // A client for one request to `target`: redirects are answers (a POST is
  // never re-sent elsewhere with the session headers), and loopback hosts and
  // the engine's control port are reached without any system proxy.
  static QNetworkAccessManager* createInstance(const QUrl& target);
  HeaderList _header(const QUrl& target) const {
    return headers_ ? headers_(target) : HeaderList();
  }

  // The base URL joined with the path; the path alone when the base is empty.
  static QString joinedUrl(const QString& baseUrl, const QString& path);

 private:
  HeaderSource headers_;
  std::chrono::milliseconds connectTimeout_;
  // The parent of every request's client while it runs.
  std::unique_ptr<QObject> clients_;
};

}  // namespace kiv::ui
