/*
 * Runs one GET per call on a network client made for it and reports the body or nothing. A refused
 * redirect and a connection time-out both abort the reply, which makes it emit finished, so every
 * outcome leaves through the one finished handler.
 */
#include "http/plain_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

#include "common/effects.h"
#include "http/http_request.h"

namespace kiv::ui {
namespace {

bool isSuccessfulAnswer(QNetworkReply* reply) {
  // Without an HTTP status the attribute converts to 0 and fails the range check.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

// A server must not send the client to file: or a custom scheme.
void allowOnlyWebRedirects(QNetworkReply* reply) {
  // Under the user-verified policy set in plainGet, Qt holds a redirect until redirectAllowed is
  // emitted.
  QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
    if (isWebAddress(target)) {
      emit reply->redirectAllowed();
    } else {
      reply->abort();
    }
  });
}

void abortUnlessConnected(QNetworkReply* reply, std::chrono::milliseconds connectTimeout) {
  auto* connectTimer = new QTimer(reply);
  connectTimer->setSingleShot(true);
  QObject::connect(connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
  // Either signal shows that the connection stands, so this timer does not cut off a slow body.
  QObject::connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
  connectTimer->start(connectTimeout);
}

}  // namespace

void plainGet(const QUrl& url, std::chrono::milliseconds connectTimeout, QObject* owner,
              PlainGetDone done) {
  QNetworkAccessManager* client = HttpRequest::createInstance(url);
  // Destroying the owner deletes the client and the finished connection with it, so `done` is then
  // not called.
  client->setParent(owner);

  QNetworkRequest message(url);
  message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  QNetworkReply* reply = client->get(message);
  allowOnlyWebRedirects(reply);
  abortUnlessConnected(reply, connectTimeout);

  QObject::connect(reply, &QNetworkReply::finished, client,
                   [client, reply, done = std::move(done)] {
                     // Deletion waits for the event loop, so the reply, a child of the client, can
                     // still be read below.
                     client->deleteLater();
                     if (isSuccessfulAnswer(reply)) {
                       done(reply->readAll());
                     } else {
                       done(std::nullopt);
                     }
                   });
}

}  // namespace kiv::ui
