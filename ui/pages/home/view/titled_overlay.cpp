/*
 * Makes the title bar the first row of the panel's column, so rows added later through
 * panelLayout() land below it.
 */
#include "pages/home/view/titled_overlay.h"

#include <QVBoxLayout>

#include "pages/home/view/overlay_title_bar.h"

namespace kiv::ui {

TitledOverlay::TitledOverlay(const QString& name, QSize panelSize, const QProperty<bool>& isDark,
                             std::function<void()> close, QWidget* parent)
    : DimmedOverlay(name, panelSize, parent), panelLayout_(new QVBoxLayout(panel())) {
  // Without margins or spacing the bar reaches the panel's edges.
  panelLayout_->setContentsMargins(0, 0, 0, 0);
  panelLayout_->setSpacing(0);
  titleBar_ = new OverlayTitleBar(isDark, std::move(close), panel());
  panelLayout_->addWidget(titleBar_);
}

}  // namespace kiv::ui
