/*
 * Turns start and stop requests into calls on one method channel of the host's hub, and turns each
 * reply back into a plain answer. Both requests go through call(), which looks the hub up afresh
 * each time, so a hub that has been destroyed leads to a failure reply and not to a dangling
 * pointer. The hub and the ports given at construction are the only state kept between calls.
 */
#include "plugin/s5_proxy_plugin.h"

#include <QTimer>

#include "channels/method_channel.h"
#include "common/macro.h"

namespace kiv::ui {

void S5ProxyPlugin::call(const QString& method, const QVariant& arguments,
                         Answered answered) const {
  channels::ChannelHub* hub = hub_.data();
  if (hub == nullptr) {
    // Without a host there is no engine; answer like a channel would, later.
    QTimer::singleShot(0, [answered = std::move(answered), method] {
      // The lambda holds its own copy of `method`, because the caller's reference may be gone by
      // the time this runs.
      answered(channels::ChannelReply::failure(QLatin1String(kNoHostCode),
                                               QStringLiteral("no host channel for ") + method));
    });
    return;
  }
  channels::MethodChannel(hub, QLatin1String(kProxyChannel))
      .invokeMethod(method, arguments, std::move(answered));
}

QVariantMap S5ProxyPlugin::startArguments(const ProxyStartValues& values) const {
  const EnginePorts fixed = ports_;
  return {
      {QStringLiteral("username"), values.username},
      {QStringLiteral("password"), values.password},
      {QStringLiteral("uuid"), values.uuid},
      {QStringLiteral("startPort"), QString::number(values.startPort)},
      {QStringLiteral("portNum"), QString::number(values.portNum)},
      {QStringLiteral("apiPort"), QString::number(fixed.apiPort)},
      {QStringLiteral("innerIp"), values.innerIp},
      {QStringLiteral("effectiveTime"), QString::number(values.effectiveTime)},
      {QStringLiteral("userBalanceIpT"), QString::number(values.userBalanceIpT)},
      {QStringLiteral("udpPort"), QString::number(fixed.udpPort)},
  };
}

void S5ProxyPlugin::startProxy(const ProxyStartValues& values, StartDone done) const {
  call(QStringLiteral("start"), startArguments(values),
       [done = std::move(done)](const channels::ChannelReply& reply) {
         // `done` may be left out, and calling an empty std::function would throw.
         if (!done) return;
         if (reply.isError) {
           done({.error = reply.error});
           return;
         }
         // A missing or non-numeric port reads as 0, and so does a value outside 1 to 65535: 70000
         // would otherwise wrap to 4464 in a quint16.
         const int port = reply.value.toMap().value(QStringLiteral("reportPort")).toInt();
         done({.reportPort = port > 0 && port <= 65535 ? quint16(port) : quint16(0)});
       });
}

void S5ProxyPlugin::closeProxy(Done done) const {
  call(QStringLiteral("close"), QVariant(),
       [done = std::move(done)](const channels::ChannelReply& reply) {
         if (!done) return;
         if (reply.isError) {
           done(reply.error);
         } else {
           done(std::nullopt);
         }
       });
}

}  // namespace kiv::ui
