#pragma once

#include <QByteArray>
#include <QList>

#include "utils/platform/launch_at_login.h"
#include "utils/platform/network_interfaces.h"
#include "utils/platform/package_info.h"

namespace kiv::ui {

// What the user interface asks of the machine it runs on. The program reads
// the platform; tests hand in fixed answers.
class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;

  // The platform's machine identifier; empty where it has none.
  virtual QByteArray machineId() const = 0;
  // The machine's network interfaces in the platform's order.
  virtual QList<NetworkInterfaceEntry> networkInterfaces() const = 0;
  // True for a local run against a provider on loopback: the device then
  // takes 127.0.0.1 as its address, so no engine call or extraction link
  // leaves the machine.
  virtual bool keepsToLoopback() const = 0;
  virtual PackageInfo package() const = 0;
  virtual LaunchAtLogin& launchAtLogin() = 0;
};

// The running machine: QSysInfo's machine id, QNetworkInterface, the build's
// package values and an XDG autostart entry.
class SystemDeviceInfo final : public DeviceInfo {
 public:
  explicit SystemDeviceInfo(bool keepsToLoopback) : keepsToLoopback_(keepsToLoopback) {}

  QByteArray machineId() const override;
  QList<NetworkInterfaceEntry> networkInterfaces() const override;
  bool keepsToLoopback() const override { return keepsToLoopback_; }
  PackageInfo package() const override { return PackageInfo::current(); }
  LaunchAtLogin& launchAtLogin() override { return launchAtLogin_; }

 private:
  bool keepsToLoopback_;
  XdgAutostartEntry launchAtLogin_;
};

}  // namespace kiv::ui
