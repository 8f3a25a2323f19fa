#pragma once

#include <QPushButton>

class QHBoxLayout;

namespace kiv::ui {

// A button whose face is a row of child widgets (icons, captions, numbers)
// instead of one text. The children take no clicks of their own, so a tap
// anywhere on the row is the button's; its size is the row's.
//
//   auto* item = new RowButton(parent);
//   item->row()->addWidget(icon);
//   item->row()->addWidget(caption, 1);
class RowButton : public QPushButton {
  Q_OBJECT
 public:
  explicit RowButton(QWidget* parent = nullptr);

  QHBoxLayout* row() const { return row_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QHBoxLayout* row_;
};

}  // namespace kiv::ui
