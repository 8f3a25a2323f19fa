/*
 * Sends a GET with a timer beside it; success, failure and the timer's abort all end in the
 * finished handler, which calls `done`. The client owns the reply, and the reply owns the timer.
 * Deleting the client therefore removes all three.
 */
#include "http/timed_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

#include "http/http_exception.h"
#include "http/http_request.h"

namespace kiv::ui {

void timedGet(const QUrl& url, std::chrono::milliseconds limit, QObject* owner, GetDone done) {
  QNetworkAccessManager* client = HttpRequest::createInstance(url);
  client->setParent(owner);

  QNetworkRequest message(url);
  message.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = client->get(message);

  // Qt's own transfer time-out restarts with every byte; this one does not.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  auto overTime = std::make_shared<bool>(false);
  QObject::connect(deadline, &QTimer::timeout, reply, [reply, overTime] {
    *overTime = true;
    // The flag is set first because abort() can emit finished before it returns.
    reply->abort();
  });
  deadline->start(limit);

  QObject::connect(
      reply, &QNetworkReply::finished, client, [client, reply, overTime, done = std::move(done)] {
        client->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A 404 is an answer; past the limit, a status may come with a partial body, so the flag
        // wins.
        if (status.isValid() && !*overTime) {
          done(GetAnswer{status.toInt(), reply->readAll()}, QString());
        } else {
          // The request layer's words, so that a caller can show them.
          done(std::nullopt, HttpError::handleException({reply->error(), *overTime}).message);
        }
      });
}

}  // namespace kiv::ui
