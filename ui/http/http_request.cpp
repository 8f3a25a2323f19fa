/*
 * Posts a form on a network client made for that one request and reports the outcome as an answer
 * or a failure. send() does the work, and request() wraps it without the sent flag. The reply's
 * signals and the connect timer set two shared flags, which the finished handler reads to sort the
 * outcome. clients_ owns each client and the client owns its reply, which is how the destructor
 * finds requests still running.
 */
#include "http/http_request.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <exception>
#include <memory>

#include "common/macro.h"
#include "http/form_body.h"
#include "http/http_exception.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

bool isDirectTarget(const QUrl& target) {
  if (target.port() == kEngineApiPort) return true;
  if (target.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(target.host());
  return !address.isNull() && address.isLoopback();
}

// As the clients of the original program decide: a JSON content type is
// application/json, text/json or anything ending in "+json".
bool isJsonContentType(const QByteArray& contentType) {
  const QByteArray type = contentType.split(';').first().trimmed().toLower();
  return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

Json answerOf(QNetworkReply* reply) {
  const QByteArray body = reply->readAll();
  if (isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray())) {
    Json decoded = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    // Only text that fails to parse is discarded; a body of null is valid JSON and is returned as
    // such. A broken body goes on as plain text.
    if (!decoded.is_discarded()) return decoded;
  }
  return Json(body.toStdString());
}

// An HTTP status with a whole body is an answer; a status followed by a
// broken connection is not.
bool isAnswer(QNetworkReply* reply) {
  if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  const int error = reply->error();
  // Qt numbers connection and proxy errors below ContentAccessDenied (201). A 404 arrives as 203
  // and is an answer; a connection closed after the status line is 2 and is not.
  return error == QNetworkReply::NoError ||
         (error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure);
}

template <typename Callback>
void runGuarded(const QString& path, Callback&& callback) {
  // Callbacks run inside Qt's event loop, which an exception must not cross; one derived from
  // std::exception is logged and ends here.
  try {
    callback();
  } catch (const std::exception& e) {
    debugPrint(QStringLiteral("[http] callback failed path=") + path + QStringLiteral(" error=") +
               QString::fromUtf8(e.what()));
  }
}

}  // namespace

QString HttpRequest::joinedUrl(const QString& baseUrl, const QString& path) {
  return baseUrl.isEmpty() ? path : baseUrl + path;
}

// The client has no parent yet, so the caller owns it; send() hands it to clients_.
QNetworkAccessManager* HttpRequest::createInstance(const QUrl& target) {
  auto* client = new QNetworkAccessManager();
  client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  if (isDirectTarget(target)) client->setProxy(QNetworkProxy::NoProxy);
  return client;
}

HttpRequest::HttpRequest(HeaderSource headers, std::chrono::milliseconds connectTimeout)
    : headers_(std::move(headers)),
      connectTimeout_(connectTimeout.count() > 0 ? connectTimeout : kConnectTimeout),
      clients_(std::make_unique<QObject>()) {}

HttpRequest::~HttpRequest() {
  // Requests still under way end unanswered: their callbacks belong to
  // objects that are going away with this one.
  for (QNetworkReply* reply : clients_->findChildren<QNetworkReply*>()) reply->disconnect();
}

void HttpRequest::setConnectTimeout(std::chrono::milliseconds timeout) {
  connectTimeout_ = timeout.count() > 0 ? timeout : kConnectTimeout;
}

void HttpRequest::request(const QString& path, const Json& parameters, const QString& baseUrl,
                          ErrorCallback onError, AnswerCallback onSuccess) const {
  send(
      path, parameters, baseUrl,
      [onError = std::move(onError)](const NetFailure& failure) {
        if (onError) onError(failure.error.code, failure.error.message);
      },
      std::move(onSuccess));
}

void HttpRequest::send(const QString& path, const Json& parameters, const QString& baseUrl,
                       FailureCallback onFailure, AnswerCallback onSuccess) const {
  const QUrl url(joinedUrl(baseUrl, path));
  QNetworkAccessManager* client = createInstance(url);
  client->setParent(clients_.get());

  QNetworkRequest message(url);
  message.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  for (const auto& [name, value] : _header(url)) message.setRawHeader(name, value);

  QNetworkReply* reply = client->post(message, encodeForm(parameters));

  // The time-out covers the connection only: once the request is on the
  // wire the answer may take as long as the server needs.
  auto timedOut = std::make_shared<bool>(false);
  auto sent = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::requestSent, reply, [sent] { *sent = true; });
  // A second sign that bytes left; a progress of 0 proves nothing. The flag never goes back to
  // false, since a caller's decision to repeat depends on it.
  QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                   [sent](qint64 bytes, qint64) { *sent = *sent || bytes > 0; });
  auto* connectTimer = new QTimer(reply);
  connectTimer->setSingleShot(true);
  // The flag is set before abort(), because the finished handler reads it: it tells this time-out
  // (1004) from another cancellation (1005).
  QObject::connect(connectTimer, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
  // An answer's headers also prove that the connection is up.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
  connectTimer->start(connectTimeout_);

  QObject::connect(
      reply, &QNetworkReply::finished, client,
      [client, reply, timedOut, sent, path, onFailure = std::move(onFailure),
       onSuccess = std::move(onSuccess)] {
        // Deletion waits for the event loop, so the reply, a child of the client, can still be
        // read below. Asked for first, it covers both ways out.
        client->deleteLater();
        if (!*timedOut && isAnswer(reply)) {
          const Json answer = answerOf(reply);
          runGuarded(path, [&] {
            if (onSuccess) onSuccess(answer);
          });
          return;
        }
        const NetFailure failure{HttpError::handleException({reply->error(), *timedOut}), *sent};
        runGuarded(path, [&] {
          if (onFailure) onFailure(failure);
        });
      });
}

}  // namespace kiv::ui
