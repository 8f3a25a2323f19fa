/*
 * Puts the country limit field beside a save button. The field is bound to limitCountryController,
 * and the click calls saveLimitCountry() without passing the text, so this widget does no check
 * itself. The click handler keeps a reference to settingsPane, which must therefore outlive the
 * widget.
 */
#include "pages/home/new_version_view/setting_widget/setting_limitCountry_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/controller/settings_part.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "widget/bindings.h"

namespace kiv::ui {

SettingLimitCountryWidget::SettingLimitCountryWidget(HomeSettingViewModel& settings,
                                                     SettingsPart& settingsPane, QWidget* parent)
    : SettingBlock(QStringLiteral("SettingLimitCountryWidget"),
                   "Limit Country selection in ProxyList:", "(e.g: US,JP,SG or All for no limit)",
                   parent) {
  QLineEdit* field = addField("LimitCountryField", "all", kWideFieldWidth);
  bindText(field, settings.limitCountryController);
  QPushButton* save = addButton("LimitCountrySaveButton", "Save");
  controls()->addStretch(1);
  connect(save, &QPushButton::clicked, this, [&settingsPane] { settingsPane.saveLimitCountry(); });
}

}  // namespace kiv::ui
