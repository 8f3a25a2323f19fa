/*
 * Forwards calls and handler registration to a hub under one stored channel name; the hub is not
 * owned and must be alive at each call.
 */
#include "channels/method_channel.h"

namespace kiv::channels {

MethodChannel::MethodChannel(ChannelHub* hub, QString name) : hub_(hub), name_(std::move(name)) {}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments,
                                 ReplyCallback onReply) const {
  hub_->invoke(name_, method, arguments, std::move(onReply));
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) const {
  hub_->setHandler(name_, std::move(handler));
}

}  // namespace kiv::channels
