/*
 * Keeps the full-size picture and the placeholder apart from the scaled copy the label displays.
 * An answer from the cache, a new placeholder and a resize all lead to showCurrent(), which scales
 * afresh from the original, so repeated resizing loses no quality.
 */
#include "widget/network_image.h"

#include <QImage>
#include <QPointer>

#include "http/image_cache.h"

namespace kiv::ui {

NetworkImage::NetworkImage(ImageCache& cache, QWidget* parent) : QLabel(parent), cache_(cache) {
  setAlignment(Qt::AlignCenter);
}

void NetworkImage::setAddress(const QUrl& address) {
  if (address == address_) return;
  address_ = address;
  image_ = QPixmap();
  showCurrent();
  cache_.load(address, [self = QPointer(this), address](const QImage& image) {
    // The label may be gone, or may want another address, by the time the answer comes.
    if (!self || self->address_ != address) return;
    self->image_ = QPixmap::fromImage(image);
    self->showCurrent();
  });
}

void NetworkImage::setPlaceholder(const QPixmap& placeholder) {
  placeholder_ = placeholder;
  showCurrent();
}

QSize NetworkImage::sizeHint() const {
  const QPixmap& shown = current();
  return shown.isNull() ? QLabel::sizeHint() : shown.deviceIndependentSize().toSize();
}

// QLabel's own minimum would follow the scaled pixmap and keep the label from shrinking again.
QSize NetworkImage::minimumSizeHint() const { return {1, 1}; }

void NetworkImage::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  showCurrent();
}

void NetworkImage::showCurrent() {
  const QPixmap& shown = current();
  if (shown.isNull() || contentsRect().isEmpty()) {
    clear();
    return;
  }
  // Scaled in device pixels so that the picture stays sharp on HiDPI screens.
  // The placeholder (an icon) only ever shrinks: blown up it would blur.
  const qreal ratio = devicePixelRatioF();
  QSize room = contentsRect().size() * ratio;
  // At a ratio of 2, a 100 by 50 label has 200 by 100 device pixels of room, which a 48 by 48
  // placeholder cuts to 96 by 96.
  if (image_.isNull()) room = room.boundedTo(shown.deviceIndependentSize().toSize() * ratio);
  QPixmap scaled = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  setPixmap(scaled);
}

}  // namespace kiv::ui
