#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "http/request.h"
#include "model/model_json.h"

namespace kiv::ui {

class HttpRequest;

// One answer of the engine's control API, decoded: the envelope as a JSON
// object, or none when the answer could not be read as one.
struct EngineAnswer {
  std::optional<Json> envelope;

  bool isReadable() const { return envelope.has_value(); }
  // The envelope's integer "code"; none when absent or not an integer.
  std::optional<qint64> code() const;
  // The envelope's "msg" as text (a non-text value in its JSON form).
  QString message() const;
  bool isSuccess() const { return code() == 0; }
};

// One port session of the engine, as "/api/get_proxy_port" lists it: the
// port and the line bound to it (its serial deciphered).
struct EngineSession {
  int port = 0;
  QString sn;
  QString clientIp;
};

// The engine's control API as the user interface calls it: one method per
// route, each a form POST to port 10456 of the engine's address, which the
// client holds. Routes the request layer reports on (batch binding, port
// check) go through it; the others hand back the decoded answer. Every method
// returns at once; exactly one of its callbacks runs later.
class EngineControlClient {
 public:
  using Failed = std::function<void(int code, const QString& message)>;
  using Answered = std::function<void(const EngineAnswer& answer)>;

  // How a binding reports: `failed` for each transport failure, with whether
  // the form is sent once more to the loopback address; `answered` once the
  // engine answered, with whether that was the repeat. `mayRepeat`, when
  // given, is asked just before the repeat goes out (the binding may have
  // lost its purpose meanwhile).
  struct BindingCallbacks {
    std::function<void(int code, const QString& message, bool willRepeat)> failed;
    std::function<void(const EngineAnswer& answer, bool fromRepeat)> answered;
    std::function<bool()> mayRepeat{};
  };
  using Sessions = std::function<void(const QList<EngineSession>& sessions)>;

  EngineControlClient(const Request& request, int apiPort,
                      std::chrono::milliseconds repeatDelay = std::chrono::milliseconds(400));

  // The address the engine serves its control API on (the device's LAN
  // address or 127.0.0.1); empty before it is known.
  void setHost(const QString& host) { host_ = host; }
  const QString& host() const { return host_; }
  // "http://" + host + ":" + the API port, and the same on 127.0.0.1.
  QString baseUrl() const;
  QString loopbackUrl() const;
  int apiPort() const { return apiPort_; }
  void setRepeatDelay(std::chrono::milliseconds delay) { repeatDelay_ = delay; }

  // Calls go only to an engine this program started and that serves: at the
  // control port another copy of the program, or another program, may
  // answer. Until the program says otherwise every call goes out (a client
  // on its own, as a tool uses it). While the engine is down, nothing is
  // sent and each call fails on a later turn with NetError::kNoEngine and
  // `whyNot`.
  void setEngineServing() { whyNot_.reset(); }
  void setEngineDown(const QString& whyNot) { whyNot_ = whyNot; }
  bool isEngineServing() const { return !whyNot_.has_value(); }

  // "/api/set_port_session" with the binding form. The engine enciphers the
  // envelope of a successful binding and answers parameter errors in plain
  // JSON: the answer is deciphered where it can be, else read as plain JSON.
  // When the engine can't be reached (the connection failed before the form
  // went out) the same form goes once more, after the repeat delay, to the
  // loopback address (the engine listens there when it was started on it or
  // on every interface); a failure of that repeat is final. A time-out or a
  // connection lost after the form went out is not repeated: the engine may
  // have bound and charged the line already.
  void setPortSession(const Json& form, BindingCallbacks callbacks);
  // "/api/set_static_port_session" {ip, port, operator "", pool_tag "1"}.
  void setStaticPortSession(const QString& ip, const QString& port, Failed failed,
                            Answered answered);
  // "/api/del_port_session" {port}: frees one port.
  void delPortSession(const QString& port, Failed failed, Answered answered);
  // "/api/refreshUserIpBalance" {balance}: the engine's IP count, which its
  // extraction link checks, becomes the account's balance as last read.
  void refreshUserIpBalance(int balance, Failed failed, Answered answered);
  // "/api/freed_proxy_port" with an empty form: frees every port.
  void freedProxyPort(Failed failed, Answered answered);
  // "/api/get_proxy_port": the engine's port sessions (none listed: an empty
  // list). An answer without that list is a failure with
  // NetError::kUnreadable.
  void getProxyPort(Failed failed, Sessions sessions);
  // "/api/batch_set_port_session" {data: the JSON text of the items} through
  // the request layer with the loading indicator; no error overlay. `done`
  // runs last, also after an answer neither callback could take.
  void batchSetPortSession(const Json& items, FailCallback fail, SuccessCallback success,
                           PostCompletion done = {});
  // "/api/check_port_status" {check_url, port} through the request layer:
  // success with the fetched body when the engine reached the address
  // through the port; fail with its code (1) or the transport failure's.
  void checkPortStatus(const QString& checkUrl, const QString& port, FailCallback fail,
                       SuccessCallback success);

  // A binding answer: the deciphered envelope, else the plain one.
  static EngineAnswer decodeBindAnswer(const Json& answer);
  // Any other answer: a JSON object, or the text of one.
  static EngineAnswer decodePlainAnswer(const Json& answer);
  // The sessions of a get_proxy_port answer; none when it lists none
  // readably.
  static std::optional<QList<EngineSession>> sessionsOf(const EngineAnswer& answer);

 private:
  void postBinding(const Json& form, const QString& baseUrl, bool isRepeat,
                   BindingCallbacks callbacks);
  void postPlain(const QString& path, const Json& form, Failed failed, Answered answered);
  // While the engine is down: `failed` runs later with why, and true.
  bool refusedWhileDown(const Failed& failed);

  const Request& request_;
  int apiPort_;
  std::chrono::milliseconds repeatDelay_;
  QString host_;
  std::optional<QString> whyNot_;
  // Context of the repeat timers: a repeat due after the client is gone is dropped.
  QObject timers_;
};

}  // namespace kiv::ui
