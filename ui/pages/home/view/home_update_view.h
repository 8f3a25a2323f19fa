#pragma once

#include "pages/home/view/dimmed_overlay.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class ImageCache;
class ProviderDataPart;
class ProviderPagesPart;
class HtmlView;

// The update offer: an overlay of the root page over the whole window,
// shown while the root page's showUpdateView is true. It shows the release
// notes of updateModel and hands every way out (close icon, "Remind me
// later", "Update and restart") to the provider-data part, which keeps a forced
// update on screen.
class HomeUpdateView : public DimmedOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{500, 240};

  HomeUpdateView(ProviderDataPart& providerData, ProviderPagesPart& pages, ImageCache& images,
                 QWidget* parent = nullptr);

  // Where the root page puts it: over the whole window (the panel centres
  // itself).
  static QRect place(QSize window) { return QRect({0, 0}, window); }

  HtmlView* notes() const { return notes_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* titleBar();
  QWidget* body();
  QLayout* buttonRow();
  void retranslate();

  ProviderDataPart& providerData_;
  ProviderPagesPart& pages_;
  ImageCache& images_;
  QLabel* title_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QLabel* logo_ = nullptr;
  QLabel* heading_ = nullptr;
  HtmlView* notes_ = nullptr;
  QPushButton* laterButton_ = nullptr;
  QPushButton* updateButton_ = nullptr;
};

}  // namespace kiv::ui
