#pragma once

#include <QLabel>
#include <QPixmap>
#include <QUrl>

namespace kiv::ui {

class ImageCache;

// A label that shows the picture of a web address through the image cache,
// scaled to fit its size with its aspect ratio kept. While the picture
// loads, and when it fails, the placeholder shows (nothing without one).
// Only the latest address counts: an answer for an earlier one is dropped.
//
//   auto* logo = new NetworkImage(services().images, parent);
//   logo->setPlaceholder(themeIcon("image", isDark).pixmap(48));
//   logo->setAddress(QUrl(partner.logoUrl));
class NetworkImage : public QLabel {
  Q_OBJECT
 public:
  explicit NetworkImage(ImageCache& cache, QWidget* parent = nullptr);

  void setAddress(const QUrl& address);
  QUrl address() const { return address_; }
  void setPlaceholder(const QPixmap& placeholder);

  // The picture's own size (the placeholder's while there is none), so a
  // layout does not shrink the label to the last scaled copy.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showCurrent();
  const QPixmap& current() const { return image_.isNull() ? placeholder_ : image_; }

  ImageCache& cache_;
  QUrl address_;
  QPixmap image_;
  QPixmap placeholder_;
};

}  // namespace kiv::ui
