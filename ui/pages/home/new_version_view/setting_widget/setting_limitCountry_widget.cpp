#include "pages/home/new_version_view/setting_widget/setting_limitCountry_widget.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/controller/home_page_controller.h"
#include "widget/bindings.h"

namespace kiv::ui {

SettingLimitCountryWidget::SettingLimitCountryWidget(HomePageController* controller,
                                                     QWidget* parent)
    : SettingBlock(QStringLiteral("SettingLimitCountryWidget"),
                   "Limit Country selection in ProxyList:", "(e.g: US,JP,SG or All for no limit)",
                   parent) {
  QLineEdit* field = addField("LimitCountryField", "all", kWideFieldWidth);
  bindText(field, controller->homeSettingViewModel->limitCountryController);
  QPushButton* save = addButton("LimitCountrySaveButton", "Save");
  controls()->addStretch(1);
  connect(save, &QPushButton::clicked, this, [controller] { controller->saveLimitCountry(); });
}

}  // namespace kiv::ui
