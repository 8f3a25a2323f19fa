#include "http/image_cache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkReply>
#include <QObject>
#include <QSaveFile>

#include "common/effects.h"
#include "http/plain_get.h"
#include "utils/clock.h"

namespace kiv::ui {
namespace {

QImage decodedImage(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  return reader.read();
}

// A name that says nothing about the address and cannot step out of the
// folder, whatever the address holds.
QString fileNameFor(const QString& address) {
  return QString::fromLatin1(
      QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

ImageCache::ImageCache(const QString& folder, const Clock& clock, std::chrono::seconds expiry,
                       std::chrono::milliseconds connectTimeout)
    : folder_(folder),
      clock_(clock),
      expiry_(expiry),
      connectTimeout_(connectTimeout),
      context_(std::make_unique<QObject>()) {
  if (!folder_.isEmpty() && QDir().mkpath(folder_)) {
    index_ = std::make_unique<ImageIndex>(QDir(folder_).filePath(QStringLiteral("index.sqlite3")));
  }
}

ImageCache::~ImageCache() {
  for (QNetworkReply* reply : context_->findChildren<QNetworkReply*>()) reply->disconnect();
}

void ImageCache::load(const QUrl& url, ImageDone done) {
  if (!isWebAddress(url)) {
    answerLater(std::move(done), QImage());
    return;
  }
  const QString address = url.toString(QUrl::FullyEncoded);
  if (const QImage copy = freshCopy(address); !copy.isNull()) {
    answerLater(std::move(done), copy);
    return;
  }
  auto& waiting = waiting_[address];
  waiting.append(std::move(done));
  if (waiting.size() == 1) fetch(url, address);
}

// The stored picture when its row is young enough and its file still reads
// as a picture; a row whose file is gone or broken is dropped.
QImage ImageCache::freshCopy(const QString& address) {
  if (!index_) return {};
  const auto entry = index_->find(address);
  if (!entry) return {};
  if (clock_.unixSeconds() - entry->fetchedAt > expiry_.count()) return {};
  QFile file(QDir(folder_).filePath(entry->fileName));
  QImage image;
  if (file.open(QIODevice::ReadOnly)) image = decodedImage(file.readAll());
  if (image.isNull()) index_->remove(address);
  return image;
}

void ImageCache::fetch(const QUrl& url, const QString& address) {
  plainGet(url, connectTimeout_, context_.get(),
           [this, address](const std::optional<QByteArray>& body) {
             const QImage image = body ? keep(address, *body) : QImage();
             for (auto& done : waiting_.take(address)) answerLater(std::move(done), image);
           });
}

// Decodes the body and, when it is a picture, stores it for later loads.
QImage ImageCache::keep(const QString& address, const QByteArray& body) {
  QImage image = decodedImage(body);
  if (image.isNull() || !index_) return image;
  const QString fileName = fileNameFor(address);
  QSaveFile file(QDir(folder_).filePath(fileName));
  if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit()) {
    index_->put(address, {fileName, clock_.unixSeconds(), body.size()});
  }
  return image;
}

void ImageCache::answerLater(ImageDone done, const QImage& image) {
  QMetaObject::invokeMethod(
      context_.get(),
      [done = std::move(done), image] {
        if (done) done(image);
      },
      Qt::QueuedConnection);
}

}  // namespace kiv::ui
