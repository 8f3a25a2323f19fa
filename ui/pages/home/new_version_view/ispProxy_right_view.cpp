#include "pages/home/new_version_view/ispProxy_right_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "pages/home/new_version_view/ispProxy_widget/ispProxy_pane.h"

namespace kiv::ui {

IspProxyRightView::IspProxyRightView(HomePageController* controller, QWidget* parent)
    : RightPaneView(controller, QStringLiteral("IspProxyRightView"), parent) {
  auto* layout = new QVBoxLayout(contentArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new IspProxyPane(controller, contentArea()));
}

}  // namespace kiv::ui
