/*
 * Stacks a pane's top bar over a stretching content frame that subclasses fill through
 * contentArea(). Adding the bar to the layout reparents it, so each pane needs a bar of its own.
 */
#include "pages/home/new_version_view/right_pane_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "pages/home/new_version_view/kivProxy_top_view.h"

namespace kiv::ui {

RightPaneView::RightPaneView(const QString& name, Kivporxymiantopview* topBar, QWidget* parent)
    : QWidget(parent), topBar_(topBar) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(topBar_);
  content_ = new QFrame(this);
  content_->setObjectName(QStringLiteral("PaneContent"));
  column->addWidget(content_, 1);
}

}  // namespace kiv::ui
