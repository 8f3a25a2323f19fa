/*
 * Joins the freeze time field and its button to the settings view model, which holds the text and
 * does the saving. The caption, hint, placeholder and button texts are keys that the base class
 * looks up.
 */
#include "pages/home/new_version_view/setting_widget/setting_freezeTime_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/viewmodel/home_setting_view_model.h"
#include "widget/bindings.h"

namespace kiv::ui {

SettingFreezeTimeWidget::SettingFreezeTimeWidget(HomeSettingViewModel& form, QWidget* parent)
    : SettingBlock(QStringLiteral("SettingFreezeTimeWidget"), "Set proxy line freeze time: ",
                   "(After setting the time, the extraced IP will no longer be displayed within "
                   "the set time,[Unit:hour])",
                   parent) {
  HomeSettingViewModel* settings = &form;
  QLineEdit* field = addField("FreezeTimeField", "100", kWideFieldWidth);
  // bindText comes first because Qt runs slots in the order they were connected: the typed text
  // reaches the controller before freezeTimeEdited() works on it.
  bindText(field, settings->freezeTimeController);
  connect(field, &QLineEdit::textEdited, this,
          [settings](const QString& typed) { settings->freezeTimeEdited(typed); });
  QPushButton* save = addButton("FreezeTimeSaveButton", "Save");
  controls()->addStretch(1);
  connect(save, &QPushButton::clicked, this, [settings] { settings->saveFreezeTime(); });
}

}  // namespace kiv::ui
