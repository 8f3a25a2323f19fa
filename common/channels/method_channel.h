#pragma once

#include "channels/channel_hub.h"

namespace kiv::channels {

// One named channel on a hub, as each side sees it: the caller invokes
// methods, the host side sets the handler.
class MethodChannel {
 public:
  MethodChannel(ChannelHub* hub, QString name);

  const QString& name() const { return name_; }
  void invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback onReply) const;
  void setMethodCallHandler(MethodHandler handler) const;

 private:
  ChannelHub* hub_;
  QString name_;
};

}  // namespace kiv::channels
