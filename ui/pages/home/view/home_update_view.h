#pragma once

#include "pages/home/view/dimmed_overlay.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class HomePageController;
class HtmlView;

// The update offer: an overlay of the root page over the whole window,
// shown while the controller's showUpdateView is true. It shows the release
// notes of updateModel and hands every way out (close icon, "Remind me
// later", "Update and restart") to the controller, which keeps a forced
// update on screen.
class HomeUpdateView : public DimmedOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{500, 240};

  HomeUpdateView(HomePageController& controller, QWidget* parent = nullptr);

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

  HomePageController& controller_;
  QLabel* title_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QLabel* logo_ = nullptr;
  QLabel* heading_ = nullptr;
  HtmlView* notes_ = nullptr;
  QPushButton* laterButton_ = nullptr;
  QPushButton* updateButton_ = nullptr;
};

}  // namespace kiv::ui
