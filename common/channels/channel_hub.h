#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// Named channels: the user interface calls a method with arguments on a
// channel, and the handler registered for that channel answers with a value
// or an error. Answers always arrive on a later turn of the event loop, never
// inside the call, whether the handler answers at once or later.
namespace kiv::channels {

struct ChannelError {
  QString code;
  QString message;
};

// One answer: an error, or a value (a text, or a null QVariant).
struct ChannelReply {
  bool isError = false;
  QVariant value;
  ChannelError error;

  static ChannelReply success(QVariant value) { return {false, std::move(value), {}}; }
  static ChannelReply failure(QString code, QString message) {
    return {true, {}, {std::move(code), std::move(message)}};
  }
};

using ReplyCallback = std::function<void(const ChannelReply&)>;
// A handler receives the method, its arguments (for this program a QVariantMap
// of texts, or anything a caller sent) and a callback that answers exactly once.
using MethodHandler =
    std::function<void(const QString& method, const QVariant& arguments, ReplyCallback reply)>;

// All channels of one application. Lives on the UI thread; calls and answers
// are delivered through its event loop.
class ChannelHub : public QObject {
  Q_OBJECT
 public:
  explicit ChannelHub(QObject* parent = nullptr);

  // Registers (or with an empty handler removes) the handler of a channel.
  void setHandler(const QString& channel, MethodHandler handler);
  bool hasHandler(const QString& channel) const;

  // Calls a method; `onReply` runs later on this hub's thread with the answer.
  // A channel without a handler answers the error "MissingPluginException".
  void invoke(const QString& channel, const QString& method, const QVariant& arguments,
              ReplyCallback onReply);

 private:
  QHash<QString, MethodHandler> handlers_;
};

}  // namespace kiv::channels
