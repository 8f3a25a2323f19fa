#pragma once

#include "pages/home/new_version_view/setting_widget/setting_block.h"

class QLabel;
class QPushButton;

namespace kiv::ui {

class AccountPart;
class RootMenusPart;
class RootPageChrome;
class SettingsPart;

// The default billing model: the selector box with the model it shows and
// the arrow of its option list, then "Save". The option list is a menu of
// the root page, which opens under the selector.
class SettingDefaultBillingWidget : public SettingBlock {
  Q_OBJECT
 public:
  SettingDefaultBillingWidget(const RootPageChrome& chrome, RootMenusPart& menus,
                              AccountPart& account, SettingsPart& settingsPane,
                              QWidget* parent = nullptr);

 protected:
  void retranslateControls() override;

 private:
  const RootPageChrome& chrome_;
  AccountPart& account_;
  QPushButton* selector_ = nullptr;
  QLabel* chosen_ = nullptr;
};

}  // namespace kiv::ui
