#pragma once

#include <QFrame>

class QGraphicsDropShadowEffect;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kiv::ui {

class ImageCache;
class PersonalCenterPart;
class ProviderDataPart;
class ProviderPagesPart;
class RootPageChrome;

// The partners panel along the right edge of the window: the partners'
// logos in the provider's order, a tap on one opening that partner's page.
// A logo that can't be loaded leaves its row empty (still a tap target).
class HomePartnerView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeaderHeight = 65;
  static constexpr int kRowHeight = 120;
  static constexpr QSize kLogoSize{560, 110};

  HomePartnerView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                  ProviderPagesPart& pages, PersonalCenterPart& center, ImageCache& images,
                  QWidget* parent = nullptr);

 private:
  void rebuildRows();

  const RootPageChrome& chrome_;
  ProviderDataPart& providerData_;
  ProviderPagesPart& pages_;
  PersonalCenterPart& center_;
  ImageCache& images_;
  QToolButton* closeButton_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QGraphicsDropShadowEffect* shadow_ = nullptr;
};

}  // namespace kiv::ui
