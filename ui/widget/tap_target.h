#pragma once

#include <QProperty>
#include <QWidget>

namespace kiv::ui {

// One tap target of an overlay (a menu row, a panel row, a picture): it takes
// the primary button's press, so the root page's background tap does not see
// it, reports a tap when the button is released over it, and tells when the
// pointer enters and leaves. Its background comes from the style sheet.
class TapTarget : public QWidget {
  Q_OBJECT
 public:
  explicit TapTarget(QWidget* parent = nullptr);

  // Whether the pointer is over it: the view draws the row's hover from it.
  const QProperty<bool>& hovered() const { return hovered_; }

 signals:
  void tapped();
  void hoverChanged(bool entered);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  const QProperty<bool>& hovered_;
};

}  // namespace kiv::ui
