#pragma once

#include "channels/channel_hub.h"
#include "host/engine_calls.h"
#include "host/s5_open_file_plugin.h"
#include "host/s5_proxy_plugin.h"

#include <QMainWindow>

#include <memory>

namespace kiv::host {

// What the main window's channel handlers run: the engine and the desktop's
// open tool. The program passes the linked engine and "xdg-open".
struct HostServices {
  std::shared_ptr<EngineCalls> engine;
  QString openTool = QStringLiteral("xdg-open");
};

// The program's one window. The user interface builds itself into it and
// talks to the host through its channel hub.
class MainHostWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainHostWindow(HostServices services, QWidget* parent = nullptr);
  ~MainHostWindow() override;

  channels::ChannelHub* channelHub() { return &hub_; }

 private:
  channels::ChannelHub hub_;
  S5ProxyPlugin proxyPlugin_;
  S5OpenFilePlugin openFilePlugin_;
};

}  // namespace kiv::host
