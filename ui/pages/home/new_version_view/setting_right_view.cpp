/*
 * Lays the settings blocks it is given in one column inside the content card. The base constructor
 * has to run first, since it creates the card that contentArea() returns. Adding a block to the
 * column makes the card its Qt parent, so blocks_ only remembers the pointers for the getters.
 */
#include "pages/home/new_version_view/setting_right_view.h"

#include <QFrame>
#include <QVBoxLayout>

#include "pages/home/new_version_view/setting_widget/setting_default_billing_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_freezeTime_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_launch_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_limitCountry_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_port_widget.h"

namespace kiv::ui {
namespace {

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("Divider"));
  return line;
}

}  // namespace

SettingRightView::SettingRightView(Kivporxymiantopview* topBar, Blocks blocks, QWidget* parent)
    : RightPaneView(QStringLiteral("SettingRightView"), topBar, parent), blocks_(blocks) {
  auto* column = new QVBoxLayout(contentArea());
  column->setContentsMargins(28, 24, 28, 24);
  column->setSpacing(20);
  const QList<QWidget*> shown{blocks.launch, blocks.port, blocks.limitCountry, blocks.freezeTime,
                              blocks.defaultBilling};
  for (QWidget* block : shown) {
    // A divider goes before each block but the first, so five blocks get four dividers.
    if (block != shown.front()) column->addWidget(divider(contentArea()));
    column->addWidget(block);
  }
  column->addStretch(1);
}

}  // namespace kiv::ui
