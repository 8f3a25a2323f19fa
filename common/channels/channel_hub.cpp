/*
 * Passes named calls to their handlers in two queued hops on the hub's event loop: invoke() queues
 * the lookup and the handler's run, and the handler's answer is queued again before it reaches the
 * caller. The table is read when the queued call runs, so a handler set or removed after invoke()
 * returns still counts.
 */
#include "channels/channel_hub.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace kiv::channels {

ChannelHub::ChannelHub(QObject* parent) : QObject(parent) {}

void ChannelHub::setHandler(const QString& channel, MethodHandler handler) {
  if (handler) {
    handlers_.insert(channel, std::move(handler));
  } else {
    handlers_.remove(channel);
  }
}

bool ChannelHub::hasHandler(const QString& channel) const { return handlers_.contains(channel); }

void ChannelHub::invoke(const QString& channel, const QString& method, const QVariant& arguments,
                        ReplyCallback onReply) {
  QPointer<ChannelHub> self(this);
  // The call itself runs on a later turn, so that a handler that answers at
  // once still never answers inside invoke().
  QMetaObject::invokeMethod(
      this,
      [self, channel, method, arguments, onReply = std::move(onReply)]() mutable {
        if (!self) return;
        // Each call is answered once; answers, too, go through the event loop.
        auto answered = std::make_shared<bool>(false);
        ReplyCallback deliver = [self, answered, onReply](const ChannelReply& reply) {
          if (*answered) return;
          *answered = true;
          if (!self || !onReply) return;
          QMetaObject::invokeMethod(self.data(), [onReply, reply] { onReply(reply); },
                                    Qt::QueuedConnection);
        };
        const auto it = self->handlers_.constFind(channel);
        if (it == self->handlers_.constEnd()) {
          deliver(ChannelReply::failure(QStringLiteral("MissingPluginException"),
                                        QStringLiteral("No implementation found for method ") +
                                            method + QStringLiteral(" on channel ") + channel));
          return;
        }
        // Copied out of the table, so that a handler may replace or remove itself through
        // setHandler() while it runs.
        const MethodHandler handler = it.value();
        handler(method, arguments, deliver);
      },
      Qt::QueuedConnection);
}

}  // namespace kiv::channels
