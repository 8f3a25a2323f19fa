/*
 * Renders a square icon into a fixed-size label; setIcon makes the picture for the pixel ratio in
 * force when it runs.
 */
#include "widget/icon_label.h"

namespace kiv::ui {

IconLabel::IconLabel(int side, QWidget* parent) : QLabel(parent), side_(side) {
  setFixedSize(side, side);
  setAlignment(Qt::AlignCenter);
}

void IconLabel::setIcon(const QIcon& icon) {
  setPixmap(icon.pixmap(QSize(side_, side_), devicePixelRatioF()));
}

}  // namespace kiv::ui
