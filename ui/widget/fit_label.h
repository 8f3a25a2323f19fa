#pragma once

#include <QLabel>

namespace kiv::ui {

// A one-line text that always fits its width: when the text is wider, the
// font shrinks, down to `minimumScale` of its size, and what still does not
// fit is cut with an ellipsis; then the pointer shows it whole, unless the
// label has a tooltip of its own. text() stays the whole text. With a scale
// of 1 the text is only cut.
class FitLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FitLabel(QWidget* parent = nullptr, qreal minimumScale = 0.75);

  // As narrow as the layout wants: the text adapts instead.
  QSize minimumSizeHint() const override;
  // What is drawn at the current width.
  QString shownText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont fittingFont(int width) const;

  qreal minimumScale_;
};

}  // namespace kiv::ui
