#pragma once

#include "pages/home/view/dimmed_overlay.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kiv::ui {

class RootPageChrome;

// A small "Tips" panel over the dimmed window: the title with a close icon
// at its top right, the asking view's own lines, then "Confirm" and
// "Cancel" side by side. The asking view connects the three controls; the
// panel keeps its texts in the current language and its icon in the theme.
// Controls are named "<name>CloseIcon", "<name>Confirm" and "<name>Cancel".
class TipsConfirmOverlay : public DimmedOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kButtonSize{116, 36};

  TipsConfirmOverlay(const QString& name, QSize panelSize, const RootPageChrome& chrome,
                     QWidget* parent = nullptr);

  QToolButton* closeIcon() const { return closeIcon_; }
  QPushButton* confirmButton() const { return confirmButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 protected:
  // Where the asking view puts its lines, between the title and the buttons.
  QVBoxLayout* body() const { return body_; }
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QLabel* title_ = nullptr;
  QToolButton* closeIcon_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace kiv::ui
