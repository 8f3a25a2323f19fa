#pragma once

#include "channels/channel_hub.h"

#include <QObject>
#include <QPointer>

namespace kiv::host {

// Handler of the channel "s5_openfile_plugin".
//  "open" {"filePath"}  opens an existing local file with the desktop's open
//                       tool; answers the tool's combined output, or a null
//                       value when that output is not valid UTF-8. A missing
//                       file or bad arguments answer an error and run nothing.
//  anything else        answers "".
class S5OpenFilePlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr char kChannel[] = "s5_openfile_plugin";

  // `openTool` is run with the file's path as its only argument, no shell.
  explicit S5OpenFilePlugin(QString openTool = QStringLiteral("xdg-open"),
                            QObject* parent = nullptr);
  ~S5OpenFilePlugin() override;

  void registerOn(channels::ChannelHub& hub);
  void handleMethodCall(const QString& method, const QVariant& arguments,
                        const channels::ReplyCallback& reply);

  // Runs the tool without blocking the UI thread; `reply` gets its output.
  void openWithSystem(const QString& path, const channels::ReplyCallback& reply);

 private:
  QString openTool_;
  QPointer<channels::ChannelHub> hub_;
};

}  // namespace kiv::host
