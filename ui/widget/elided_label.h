#pragma once

#include <QLabel>

namespace kiv::ui {

// A one-line label that cuts its text with an ellipsis where the room ends,
// after any character, and asks for no more width than it is given. The
// whole text stays in text(); where it is cut, the pointer shows it whole,
// unless the label has a tooltip of its own.
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  // What is drawn at the current width.
  QString shownText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kiv::ui
