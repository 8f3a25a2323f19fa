#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv::ui {

class FitLabel;

// One block of the settings pane: a caption line (the caption, then an
// optional hint in the secondary colour on the same line, never wrapped but
// shrunk or cut where the pane is too narrow; a caption without a hint
// wraps instead) over a row of controls; a block without a caption is its
// row alone.
class SettingBlock : public QWidget {
  Q_OBJECT
 public:
  // The gap between the caption line and the controls.
  static constexpr int kCaptionGap = 10;
  // The width of the text fields and the selector that the blocks stack, so
  // their buttons line up.
  static constexpr int kWideFieldWidth = 240;

  SettingBlock(const QString& name, const char* captionKey, const char* hintKey = nullptr,
               QWidget* parent = nullptr);

  // The caption's text: empty for a block without one.
  QString captionText() const;
  QString hintText() const;

  // Where the block's controls go, left to right.
  QHBoxLayout* controls() const { return controls_; }

 protected:
  void changeEvent(QEvent* event) override;
  // Relabels the block's own controls in the current language.
  virtual void retranslateControls() {}

  // A text field of the given width with a hint looked up by `hintKey`.
  QLineEdit* addField(const char* name, const char* hintKey, int width);
  // A filled button labelled by `textKey`.
  QPushButton* addButton(const char* name, const char* textKey);
  // A text before a field, labelled by `textKey`.
  void addLabel(const char* textKey);

 private:
  void retranslate();

  const char* captionKey_;
  const char* hintKey_;
  QLabel* caption_ = nullptr;
  FitLabel* hint_ = nullptr;
  QHBoxLayout* controls_ = nullptr;
  struct Labelled {
    QWidget* widget;
    const char* key;
  };
  QList<Labelled> labelled_;
};

}  // namespace kiv::ui
