/*
 * Shows the account's default billing model in a box that opens the root page's menu, beside a
 * button that saves it. The widget holds no choice of its own: clicks go to the menus and settings
 * parts, and the label and arrow follow the account's and the chrome's properties through
 * bindCall. The parts are used by reference and must outlive the widget.
 */
#include "pages/home/new_version_view/setting_widget/setting_default_billing_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/controller/settings_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/icon_label.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kArrowSize = 16;

}  // namespace

SettingDefaultBillingWidget::SettingDefaultBillingWidget(const RootPageChrome& chrome,
                                                         RootMenusPart& menus, AccountPart& account,
                                                         SettingsPart& settingsPane,
                                                         QWidget* parent)
    : SettingBlock(QStringLiteral("SettingDefaultBillingWidget"), "CHE", nullptr, parent),
      chrome_(chrome),
      account_(account) {
  selector_ = new QPushButton(this);
  selector_->setObjectName(QStringLiteral("DefaultBillingSelector"));
  selector_->setCursor(Qt::PointingHandCursor);
  selector_->setFixedWidth(kWideFieldWidth);
  // The button gets no text of its own; a layout inside it places the label and the arrow.
  auto* inside = new QHBoxLayout(selector_);
  inside->setContentsMargins(12, 0, 10, 0);
  chosen_ = new QLabel(selector_);
  chosen_->setObjectName(QStringLiteral("DefaultBillingText"));
  // Mouse events pass through the label to the button under it, so a press on the text counts as a
  // press on the box.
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
      chosen_, [this] { retranslateControls(); }, account_.defaultBillingCode());
  bindCall(
      arrow,
      [this, arrow] {
        // The arrow points up while the list under the box is open.
        const bool open = chrome_.isOpen(RootPageChrome::Menu::DefaultBilling).value();
        arrow->setIcon(
            themeIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                      chrome_.isDark().value()));
      },
      chrome_.isOpen(RootPageChrome::Menu::DefaultBilling), chrome_.isDark());
}

// Serves both a change of the billing code and a language change, as this label is not in the
// base's labelled_ list. Code "0" shows IP billing; any other code, an empty one included, shows
// data billing.
void SettingDefaultBillingWidget::retranslateControls() {
  if (chosen_ == nullptr) return;
  const bool ipBilling = account_.defaultBillingCode().value() == QLatin1String("0");
  chosen_->setText(trKey(ipBilling ? "IP billing" : "Data billing"));
}

}  // namespace kiv::ui
