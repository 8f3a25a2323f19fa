#pragma once

#include <QStringList>
#include <QtGlobal>

namespace kiv::test {

// Collects the debug lines written while it lives (one capture at a time).
class DebugCapture {
 public:
  DebugCapture() {
    lines().clear();
    previous_ = qInstallMessageHandler(&DebugCapture::handle);
  }
  ~DebugCapture() { qInstallMessageHandler(previous_); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  static QStringList& lines() {
    static QStringList captured;
    return captured;
  }
  // The captured lines that start with the prefix.
  QStringList startingWith(const QString& prefix) const {
    QStringList out;
    for (const QString& line : lines()) {
      if (line.startsWith(prefix)) out.append(line);
    }
    return out;
  }

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    lines().append(message);
  }
  QtMessageHandler previous_ = nullptr;
};

}  // namespace kiv::test
