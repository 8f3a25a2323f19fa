/*
 * Fills the content area of RightPaneView with the given pane, without margins. Adding the pane to
 * the layout reparents it to that area, which then owns it.
 */
#include "pages/home/new_version_view/ispProxy_right_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"

namespace kiv::ui {

IspProxyRightView::IspProxyRightView(Kivporxymiantopview* topBar, IspProxyPane* pane,
                                     QWidget* parent)
    : RightPaneView(QStringLiteral("IspProxyRightView"), topBar, parent) {
  auto* layout = new QVBoxLayout(contentArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane);
}

}  // namespace kiv::ui
