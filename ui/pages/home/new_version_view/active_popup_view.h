#pragma once

#include <QProperty>
#include <QWidget>

class QToolButton;

namespace kiv::ui {

class ImageCache;
class NetworkImage;
class ProviderDataPart;
class ProviderPagesPart;
class RootPageChrome;
class TapTarget;

// The activity pop-up: the provider's promotional picture over a dim layer
// that covers the window. A click on the picture opens its link and closes
// the pop-up; the close button only closes it. The dim layer itself does
// nothing: the pop-up stays until one of the two is used.
class ActivePopupView : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kPictureSize{400, 420};
  static constexpr int kCloseSize = 30;
  // The close button's top, below the picture's top.
  static constexpr int kCloseTop = 50;

  ActivePopupView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                  ProviderPagesPart& pages, ImageCache& images, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();

  const RootPageChrome& chrome_;
  ProviderDataPart& providerData_;
  ProviderPagesPart& pages_;
  ImageCache& images_;
  TapTarget* picture_ = nullptr;
  NetworkImage* image_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  // The pointer over the close button: it shows its hover image.
  QProperty<bool> closeHovered_{false};
};

}  // namespace kiv::ui
