#pragma once

#include <QWidget>

namespace kiv::ui {

// One tap target of an overlay (a menu row, a panel row, a picture): it takes
// the primary button's press, so the root page's background tap does not see
// it, reports a tap when the button is released over it, and tells when the
// pointer enters and leaves, so the view can write the controller's hover
// mark. Its background comes from the style sheet.
class TapTarget : public QWidget {
  Q_OBJECT
 public:
  explicit TapTarget(QWidget* parent = nullptr);

 signals:
  void tapped();
  void hoverChanged(bool entered);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

}  // namespace kiv::ui
