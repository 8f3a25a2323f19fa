#include "pages/home/new_version_view/setting_right_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/new_version_view/setting_widget/setting_block.h"
#include "pages/home/new_version_view/setting_widget/setting_freezeTime_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_launch_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_limitCountry_widget.h"
#include "pages/home/new_version_view/setting_widget/setting_port_widget.h"
#include "widget/bindings.h"
#include "widget/icon_label.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kArrowSize = 16;

// The default billing model: the selector box with the model it shows and
// the arrow of its option list, then "Save".
class DefaultBillingBlock : public SettingBlock {
 public:
  DefaultBillingBlock(RootPageChrome& chrome, RootMenusPart& menus, AccountPart& account,
                      SettingsPart& settingsPane, QWidget* parent)
      : SettingBlock(QStringLiteral("SettingDefaultBillingWidget"), "CHE", nullptr, parent),
        chrome_(chrome),
        account_(account) {
    selector_ = new QPushButton(this);
    selector_->setObjectName(QStringLiteral("DefaultBillingSelector"));
    selector_->setCursor(Qt::PointingHandCursor);
    selector_->setFixedWidth(kWideFieldWidth);
    auto* inside = new QHBoxLayout(selector_);
    inside->setContentsMargins(12, 0, 10, 0);
    chosen_ = new QLabel(selector_);
    chosen_->setObjectName(QStringLiteral("DefaultBillingText"));
    chosen_->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(chosen_, 1);
    auto* arrow = new IconLabel(kArrowSize, selector_);
    inside->addWidget(arrow);
    controls()->addWidget(selector_);
    connect(selector_, &QPushButton::clicked, this, [&menus] { menus.toggleDefaultBillingMenu(); });

    QPushButton* save = addButton("DefaultBillingSaveButton", "Save");
    connect(save, &QPushButton::clicked, this,
            [&settingsPane] { settingsPane.saveDefaultBilling(); });
    controls()->addStretch(1);

    bindCall(
        chosen_, [this] { retranslateControls(); }, account_.defaultBillingCode);
    bindCall(
        arrow,
        [this, arrow] {
          // The arrow points up while the list under the box is open.
          const bool open = chrome_.showDefaultBillingMenu.value();
          arrow->setIcon(
              themeIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                        chrome_.isDark.value()));
        },
        chrome_.showDefaultBillingMenu, chrome_.isDark);
  }

 protected:
  void retranslateControls() override {
    if (chosen_ == nullptr) return;
    const bool ipBilling = account_.defaultBillingCode.value() == QLatin1String("0");
    chosen_->setText(trKey(ipBilling ? "IP billing" : "Data billing"));
  }

 private:
  RootPageChrome& chrome_;
  AccountPart& account_;
  QPushButton* selector_ = nullptr;
  QLabel* chosen_ = nullptr;
};

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("Divider"));
  return line;
}

}  // namespace

SettingRightView::SettingRightView(HomePageController* controller, QWidget* parent)
    : RightPaneView(controller, QStringLiteral("SettingRightView"), parent) {
  auto* column = new QVBoxLayout(contentArea());
  column->setContentsMargins(28, 24, 28, 24);
  column->setSpacing(20);
  launch_ =
      new SettingLaunchWidget(*controller->homeSettingViewModel, controller->chrome, contentArea());
  port_ = new SettingPortWidget(*controller->homeSettingViewModel, *controller->settingsPane,
                                contentArea());
  limitCountry_ = new SettingLimitCountryWidget(*controller->homeSettingViewModel,
                                                *controller->settingsPane, contentArea());
  freezeTime_ = new SettingFreezeTimeWidget(*controller->homeSettingViewModel, contentArea());
  const QList<QWidget*> blocks{launch_, port_, limitCountry_, freezeTime_,
                               makeDefaultBillingBlock()};
  for (QWidget* block : blocks) {
    if (block != blocks.front()) column->addWidget(divider(contentArea()));
    column->addWidget(block);
  }
  column->addStretch(1);
}

QWidget* SettingRightView::makeDefaultBillingBlock() {
  HomePageController* c = controller();
  return new DefaultBillingBlock(c->chrome, *c->menus, *c->account, *c->settingsPane,
                                 contentArea());
}

}  // namespace kiv::ui
