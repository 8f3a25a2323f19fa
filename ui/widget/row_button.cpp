#include "widget/row_button.h"

#include <QHBoxLayout>

namespace kiv::ui {

RowButton::RowButton(QWidget* parent) : QPushButton(parent), row_(new QHBoxLayout(this)) {
  setCursor(Qt::PointingHandCursor);
  // Unlike a text button it may be narrower than its row wants: the row's
  // captions shrink or cut themselves.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  row_->setContentsMargins(0, 0, 0, 0);
}

// QPushButton measures its own text and icon, which a row button has none of.
QSize RowButton::sizeHint() const { return row_->sizeHint(); }

QSize RowButton::minimumSizeHint() const { return row_->minimumSize(); }

}  // namespace kiv::ui
