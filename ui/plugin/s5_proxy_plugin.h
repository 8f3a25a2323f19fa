#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "channels/channel_hub.h"
#include "common/macro.h"

namespace kiv::ui {

// The values of one engine start; the ports of the control API and of the
// UDP reports are fixed (see EnginePorts).
struct ProxyStartValues {
  qint64 effectiveTime = 0;
  // The address the control API listens on: the LAN address or "127.0.0.1".
  QString innerIp{};
  // The plain account password.
  QString password{};
  qint64 portNum = 0;
  qint64 startPort = 0;
  qint64 userBalanceIpT = 0;
  QString username{};
  QString uuid{};
};

struct EnginePorts {
  int apiPort = kEngineApiPort;
  int udpPort = kEngineUdpPort;
};

// How an engine start went: the host's error (the engine did not start, with
// the engine's reason, or the host refused the arguments), or none; then the
// engine serves, and its reports come from `reportPort` on 127.0.0.1 (0 when
// the host did not say).
struct EngineStartAnswer {
  std::optional<channels::ChannelError> error{};
  quint16 reportPort = 0;
};

// The user interface's side of the channel "s5_proxy_plugin" on the host's
// hub: the only road to start and stop the engine.
//
//   S5ProxyPlugin plugin(hub, ports);
//   plugin.startProxy({.effectiveTime = 86400, .innerIp = address, ...},
//       [](const EngineStartAnswer& answer) { ... });
//   plugin.closeProxy();
//
// The host answers "start" once the engine's start has ended, with an error
// when the engine does not serve or the arguments can't be used; `done` runs
// with the answer on a later turn of the event loop. Without a hub (no host)
// every call fails that way.
class S5ProxyPlugin {
 public:
  // The error code of every call made without a host.
  static constexpr char kNoHostCode[] = "NO_HOST";

  using Done = std::function<void(const std::optional<channels::ChannelError>& error)>;
  using StartDone = std::function<void(const EngineStartAnswer& answer)>;

  explicit S5ProxyPlugin(channels::ChannelHub* hub, EnginePorts ports = {})
      : hub_(hub), ports_(ports) {}

  void startProxy(const ProxyStartValues& values, StartDone done = {}) const;
  void closeProxy(Done done = {}) const;

  // The "start" arguments: ten texts, integers in decimal.
  QVariantMap startArguments(const ProxyStartValues& values) const;

  // The ports sent with "start".
  EnginePorts enginePorts() const { return ports_; }

 private:
  using Answered = std::function<void(const channels::ChannelReply& reply)>;
  void call(const QString& method, const QVariant& arguments, Answered answered) const;

  QPointer<channels::ChannelHub> hub_;
  EnginePorts ports_;
};

}  // namespace kiv::ui
