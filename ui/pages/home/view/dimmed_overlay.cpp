/*
 * Creates a styled layer with one fixed-size panel and centres that panel again at every resize.
 */
#include "pages/home/view/dimmed_overlay.h"

#include <QResizeEvent>

namespace kiv::ui {

DimmedOverlay::DimmedOverlay(const QString& name, QSize panelSize, QWidget* parent)
    : QWidget(parent), panel_(new QWidget(this)) {
  setObjectName(name);
  setAttribute(Qt::WA_StyledBackground, true);
  panel_->setObjectName(name + QStringLiteral("Panel"));
  panel_->setAttribute(Qt::WA_StyledBackground, true);
  panel_->setFixedSize(panelSize);
}

void DimmedOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // In a layer 1000 wide, a panel of 300 lands at x = 350. If the layer is smaller than the panel,
  // the offset turns negative and both sides are cut off evenly.
  panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

}  // namespace kiv::ui
