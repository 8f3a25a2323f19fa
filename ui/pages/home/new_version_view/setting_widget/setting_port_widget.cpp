#include "pages/home/new_version_view/setting_widget/setting_port_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/controller/home_page_controller.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

constexpr int kFieldWidth = 120;

}  // namespace

SettingPortWidget::SettingPortWidget(HomePageController* controller, QWidget* parent)
    : SettingBlock(QStringLiteral("SettingPortWidget"), nullptr, nullptr, parent) {
  HomeSettingViewModel* settings = controller->homeSettingViewModel;
  addLabel("Begin Port:");
  QLineEdit* begin = addField("BeginPortField", "40000", kFieldWidth);
  controls()->addSpacing(12);
  addLabel("Port Num:");
  QLineEdit* count = addField("PortNumField", "100", kFieldWidth);
  QPushButton* used = addButton("PortUsedButton", "Used");
  controls()->addStretch(1);

  // The field's edit reaches the view model first, then its fix-up.
  bindText(begin, settings->beginPortController);
  connect(begin, &QLineEdit::textEdited, this,
          [settings](const QString& typed) { settings->beginPortEdited(typed); });
  bindText(count, settings->portNumController);
  connect(count, &QLineEdit::textEdited, this,
          [settings](const QString& typed) { settings->portNumEdited(typed); });
  connect(used, &QPushButton::clicked, this, [controller] { controller->savePortRange(); });
}

}  // namespace kiv::ui
