/*
 * Puts the begin port and port count fields in one row with the button that applies them. The null
 * caption key leaves the block without a caption line. Edits go to the settings view model as they
 * are typed, while the button calls savePortRange() with no arguments, so this widget does no
 * range check itself.
 */
#include "pages/home/new_version_view/setting_widget/setting_port_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/controller/settings_part.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

constexpr int kFieldWidth = 120;

}  // namespace

SettingPortWidget::SettingPortWidget(HomeSettingViewModel& settings, SettingsPart& settingsPane,
                                     QWidget* parent)
    : SettingBlock(QStringLiteral("SettingPortWidget"), nullptr, nullptr, parent) {
  HomeSettingViewModel* settingsModel = &settings;
  addLabel("Begin Port:");
  QLineEdit* begin = addField("BeginPortField", "40000", kFieldWidth);
  // This adds to the row's own spacing of 12, so the two pairs of label and field stand 24 apart.
  controls()->addSpacing(12);
  addLabel("Port Num:");
  QLineEdit* count = addField("PortNumField", "100", kFieldWidth);
  QPushButton* used = addButton("PortUsedButton", "Used");
  controls()->addStretch(1);

  // The field's edit reaches the view model first, then its fix-up.
  bindText(begin, settingsModel->beginPortController);
  connect(begin, &QLineEdit::textEdited, this,
          [settingsModel](const QString& typed) { settingsModel->beginPortEdited(typed); });
  bindText(count, settingsModel->portNumController);
  connect(count, &QLineEdit::textEdited, this,
          [settingsModel](const QString& typed) { settingsModel->portNumEdited(typed); });
  connect(used, &QPushButton::clicked, this, [&settingsPane] { settingsPane.savePortRange(); });
}

}  // namespace kiv::ui
