#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace kiv::test {

// Takes the desktop's web addresses in place of a browser while it lives,
// so that a test that follows a link neither opens a real browser nor
// misses what was opened.
class RecordingBrowser : public QObject {
  Q_OBJECT
 public:
  RecordingBrowser() {
    QDesktopServices::setUrlHandler("http", this, "open");
    QDesktopServices::setUrlHandler("https", this, "open");
  }
  ~RecordingBrowser() override {
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
  }

  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

}  // namespace kiv::test
