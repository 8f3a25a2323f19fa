#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include "http/http_request.h"
#include "utils/image_index.h"

class QObject;

namespace kiv::ui {

class Clock;

using ImageDone = std::function<void(const QImage& image)>;

// The remote pictures of the window (promotion pictures, partner logos,
// pop-up pictures), kept on disk so that each is fetched once a week rather
// than at every start. One per services bundle.
//
//   images.load(QUrl("https://example.com/logo.svg"), [](const QImage& image) { ... });
//
// Each picture is a file in `folder`, named by a hash of its address, and
// has a row in the SQLite index there. A copy younger than `expiry` answers
// from disk; otherwise the address is fetched with a bare GET and the body
// decoded (PNG, JPEG, SVG and whatever else Qt's image plugins read); a body
// that decodes is stored. Without a folder nothing is stored and every load
// fetches.
class ImageCache {
 public:
  static constexpr std::chrono::seconds kDefaultExpiry = std::chrono::hours(24 * 7);

  ImageCache(const QString& folder, const Clock& clock,
             std::chrono::seconds expiry = kDefaultExpiry,
             std::chrono::milliseconds connectTimeout = HttpRequest::kConnectTimeout);
  // Fetches still under way end without their callbacks.
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Answers the picture of an http or https address, or a null image when
  // the address is anything else (nothing is fetched then), the fetch fails,
  // the status is not 2xx or the body is no picture. `done` always runs on a
  // later turn of the event loop; loads of an address that is being fetched
  // wait for that one fetch.
  void load(const QUrl& url, ImageDone done);

 private:
  QImage freshCopy(const QString& address);
  void fetch(const QUrl& url, const QString& address);
  QImage keep(const QString& address, const QByteArray& body);
  void answerLater(ImageDone done, const QImage& image);

  QString folder_;
  const Clock& clock_;
  std::chrono::seconds expiry_;
  std::chrono::milliseconds connectTimeout_;
  std::unique_ptr<ImageIndex> index_;
  // The callers waiting for each address under way.
  QHash<QString, QList<ImageDone>> waiting_;
  // Parent of the fetches and context of the queued answers: both end with it.
  std::unique_ptr<QObject> context_;
};

}  // namespace kiv::ui
