/*
 * Sends the engine's control calls as form POSTs and turns the answers into envelopes or session
 * lists. Each call first asks refusedWhileDown(), so with the engine down nothing is posted and
 * the failure comes from a timer. Bindings run through postBinding(), which may call itself once
 * for the loopback address; the plain routes share postPlain(), and two routes use the request
 * layer's post(). The address is read from host_ during the call, so it has to be set before.
 */
#include "http/engine_control_client.h"

#include <QTimer>

#include <memory>

#include "http/http_exception.h"
#include "http/http_request.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// The third argument makes parse() return a discarded value instead of throwing. is_object() is
// false for that too, so broken text and valid JSON such as [1] both give none.
std::optional<Json> parsedObject(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_object()) return parsed;
  return std::nullopt;
}

QString urlOn(const QString& host, int port) {
  return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port);
}

}  // namespace

// A code sent as the text "0" or as 0.0 gives none. isSuccess() is then false as well, since an
// empty optional never equals 0.
std::optional<qint64> EngineAnswer::code() const {
  if (!envelope) return std::nullopt;
  const auto it = envelope->find("code");
  if (it == envelope->end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

QString EngineAnswer::message() const {
  if (!envelope) return {};
  const auto it = envelope->find("msg");
  if (it == envelope->end()) return {};
  return debugText(*it);
}

// The request layer is held by reference and must outlive this client.
EngineControlClient::EngineControlClient(const Request& request, int apiPort,
                                         std::chrono::milliseconds repeatDelay)
    : request_(request), apiPort_(apiPort), repeatDelay_(repeatDelay) {}

QString EngineControlClient::baseUrl() const { return urlOn(host_, apiPort_); }

QString EngineControlClient::loopbackUrl() const {
  return urlOn(QStringLiteral("127.0.0.1"), apiPort_);
}

EngineAnswer EngineControlClient::decodeBindAnswer(const Json& answer) {
  if (answer.is_object()) return {answer};
  if (!answer.is_string()) return {};
  const std::string& text = answer.get_ref<const std::string&>();
  try {
    const QString plain = CryptoUtils::tavroskDecrypto(QString::fromStdString(text));
    // toLatin1() makes one byte of each character up to U+00FF, where toStdString() on the QString
    // would make two of those above U+007F. Deciphered text that is no JSON object falls through
    // to the plain reading.
    if (auto deciphered = parsedObject(plain.toLatin1().toStdString())) return {deciphered};
  } catch (const CryptoError&) {
  }
  // Reached when deciphering threw and when it gave no object. Text that is not a plain object
  // either leaves the envelope empty.
  return {parsedObject(text)};
}

EngineAnswer EngineControlClient::decodePlainAnswer(const Json& answer) {
  if (answer.is_object()) return {answer};
  if (answer.is_string()) return {parsedObject(answer.get_ref<const std::string&>())};
  return {};
}

bool EngineControlClient::refusedWhileDown(const Failed& failed) {
  if (!whyNot_) return false;
  debugPrint(QStringLiteral("[engine] not sent: no engine of ours serves"));
  // The zero timer keeps the callback out of the caller's own stack. The reason is copied now, so
  // a setEngineServing() before the timer fires can't take it away.
  QTimer::singleShot(0, &timers_, [failed, message = *whyNot_] {
    if (failed) failed(NetError::kNoEngine, message);
  });
  return true;
}

void EngineControlClient::setPortSession(const Json& form, BindingCallbacks callbacks) {
  // Copied rather than moved, since postBinding() still needs the full set when the engine serves.
  auto failed = callbacks.failed;
  if (refusedWhileDown([failed](int code, const QString& message) {
        if (failed) failed(code, message, false);
      })) {
    return;
  }
  postBinding(form, baseUrl(), false, std::move(callbacks));
}

void EngineControlClient::postBinding(const Json& form, const QString& baseUrl, bool isRepeat,
                                      BindingCallbacks callbacks) {
  auto shared = std::make_shared<BindingCallbacks>(std::move(callbacks));
  request_.http().send(
      QStringLiteral("/api/set_port_session"), form, baseUrl,
      [this, form, baseUrl, isRepeat, shared](const NetFailure& failure) {
        // Only a form that never reached the engine may go again: one that
        // did may have been bound and charged.
        const bool repeats =
            !isRepeat && !failure.requestSent && !NetError::isTimeout(failure.error.code);
        debugPrint(
            QStringLiteral("[setPortSession] failed at ") + baseUrl +
            QStringLiteral(" code=%1 sent=%2")
                .arg(failure.error.code)
                .arg(failure.requestSent ? QStringLiteral("true") : QStringLiteral("false")));
        // Runs for the first failure too, before the repeat is armed. A refused connection gives
        // code 9999 with sent=false, so repeats is true and the form goes out again after
        // repeatDelay_; code 1004 makes it false even when nothing was sent, and so does a second
        // failure.
        if (shared->failed) shared->failed(failure.error.code, failure.error.message, repeats);
        if (!repeats) return;
        debugPrint(QStringLiteral("[setPortSession] repeat on ") + loopbackUrl());
        QTimer::singleShot(repeatDelay_, &timers_, [this, form, shared] {
          // Asked when the delay is over, not when the timer is armed. On a no the binding ends
          // here: failed has already run with willRepeat true, and no callback follows.
          if (shared->mayRepeat && !shared->mayRepeat()) {
            debugPrint(QStringLiteral("[setPortSession] repeat dropped: no longer wanted"));
            return;
          }
          // The callbacks can be moved out, as the first send is over and this timer fires once.
          // Passing true rules out a third send.
          postBinding(form, loopbackUrl(), true, std::move(*shared));
        });
      },
      [isRepeat, shared](const Json& answer) {
        if (shared->answered) shared->answered(decodeBindAnswer(answer), isRepeat);
      });
}

void EngineControlClient::postPlain(const QString& path, const Json& form, Failed failed,
                                    Answered answered) {
  if (refusedWhileDown(failed)) return;
  request_.http().request(
      path, form, baseUrl(),
      [failed = std::move(failed)](int code, const QString& message) {
        if (failed) failed(code, message);
      },
      [answered = std::move(answered)](const Json& answer) {
        if (answered) answered(decodePlainAnswer(answer));
      });
}

void EngineControlClient::setStaticPortSession(const QString& ip, const QString& port,
                                               Failed failed, Answered answered) {
  Json form = Json::object();
  form["ip"] = ip.toStdString();
  form["port"] = port.toStdString();
  form["operator"] = "";
  form["pool_tag"] = "1";
  debugPrint(QStringLiteral("[setStaticPortSession] Params: ") + model_json::dump(form));
  postPlain(QStringLiteral("/api/set_static_port_session"), form, std::move(failed),
            std::move(answered));
}

void EngineControlClient::delPortSession(const QString& port, Failed failed, Answered answered) {
  Json form = Json::object();
  form["port"] = port.toStdString();
  postPlain(QStringLiteral("/api/del_port_session"), form, std::move(failed), std::move(answered));
}

void EngineControlClient::refreshUserIpBalance(int balance, Failed failed, Answered answered) {
  Json form = Json::object();
  form["balance"] = std::to_string(balance);
  postPlain(QStringLiteral("/api/refreshUserIpBalance"), form, std::move(failed),
            std::move(answered));
}

void EngineControlClient::freedProxyPort(Failed failed, Answered answered) {
  postPlain(QStringLiteral("/api/freed_proxy_port"), Json::object(), std::move(failed),
            std::move(answered));
}

// All or nothing: one item with a missing or wrongly typed field rejects the whole list, so a
// caller never works with a partial one.
std::optional<QList<EngineSession>> EngineControlClient::sessionsOf(const EngineAnswer& answer) {
  if (!answer.isSuccess()) return std::nullopt;
  const auto data = answer.envelope->find("data");
  if (data == answer.envelope->end() || data->is_null()) return QList<EngineSession>();
  if (!data->is_array()) return std::nullopt;
  QList<EngineSession> sessions;
  for (const Json& item : *data) {
    if (!item.is_object()) return std::nullopt;
    const auto port = item.find("port");
    const auto sn = item.find("sn");
    const auto ip = item.find("client_ip");
    if (port == item.end() || !port->is_number_integer() || sn == item.end() || !sn->is_string() ||
        ip == item.end() || !ip->is_string()) {
      return std::nullopt;
    }
    sessions.append({port->get<int>(), QString::fromStdString(sn->get<std::string>()),
                     QString::fromStdString(ip->get<std::string>())});
  }
  return sessions;
}

void EngineControlClient::getProxyPort(Failed failed, Sessions sessions) {
  auto shared = std::make_shared<Failed>(std::move(failed));
  postPlain(
      QStringLiteral("/api/get_proxy_port"), Json::object(),
      [shared](int code, const QString& message) {
        if (*shared) (*shared)(code, message);
      },
      [shared, sessions = std::move(sessions)](const EngineAnswer& answer) {
        // A readable refusal lands here as well: {"code": 1} gives no list, so the caller gets
        // 1006 and not the engine's own code.
        const auto listed = sessionsOf(answer);
        if (!listed) {
          const NetError error = NetError::unreadable();
          if (*shared) (*shared)(error.code, error.message);
          return;
        }
        if (sessions) sessions(*listed);
      });
}

void EngineControlClient::batchSetPortSession(const Json& items, FailCallback fail,
                                              SuccessCallback success, PostCompletion done) {
  // The request layer never sees a refused call, so done is run here, after fail, with a null
  // answer. Without this a caller that tidies up in done would wait for ever.
  if (refusedWhileDown([fail, done](int code, const QString& message) {
        if (fail) fail(code, message);
        if (done) done({Json(nullptr), std::nullopt});
      })) {
    return;
  }
  request_.post(QStringLiteral("/api/batch_set_port_session"), Json{{"data", items.dump()}},
                baseUrl(),
                {.fail = std::move(fail),
                 .isLoading = true,
                 .success = std::move(success),
                 .done = std::move(done)});
}

void EngineControlClient::checkPortStatus(const QString& checkUrl, const QString& port,
                                          FailCallback fail, SuccessCallback success) {
  Json form = Json::object();
  form["check_url"] = checkUrl.toStdString();
  form["port"] = port.toStdString();
  if (refusedWhileDown(fail)) return;
  request_.post(QStringLiteral("/api/check_port_status"), form, baseUrl(),
                {.fail = std::move(fail), .success = std::move(success)});
}

}  // namespace kiv::ui
