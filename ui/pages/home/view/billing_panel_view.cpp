/*
 * Shows two balance rows, each a tap target with a radio mark, caption, number and unit. One
 * binding fills in the numbers and another draws the marks, both from the account part's
 * properties. A tap only asks the account part to switch mode; the marks move once its billing
 * property changes, so a switch that does not happen leaves them as they were.
 */
#include "pages/home/view/billing_panel_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/balance_text.h"
#include "widget/bindings.h"
#include "widget/tap_target.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

BillingPanelView::BillingPanelView(const RootPageChrome& chrome, AccountPart& account,
                                   QWidget* parent)
    : QFrame(parent), chrome_(chrome), account_(account) {
  setObjectName(QStringLiteral("BillingPanelView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Both rows must exist before bindRows() and retranslate(), which write to their labels.
  ipRow_ = addRow(QStringLiteral("IpBillingRow"), QStringLiteral("IPS"), true);
  flowRow_ = addRow(QStringLiteral("FlowBillingRow"), QStringLiteral("G"), false);
  bindRows();
  retranslate();
}

// The returned Row holds plain pointers: the labels belong to the target and the target to this
// panel, so Qt's parent chain frees them. The unit label is not kept because its text does not
// change afterwards.
BillingPanelView::Row BillingPanelView::addRow(const QString& name, const QString& unit,
                                               bool ipBilling) {
  Row row;
  row.target = new TapTarget(this);
  row.target->setObjectName(name);
  auto* layout = new QHBoxLayout(row.target);
  layout->setContentsMargins(14, 0, 14, 0);
  layout->setSpacing(8);
  row.mark = new QLabel(row.target);
  layout->addWidget(row.mark);
  row.caption = new QLabel(row.target);
  row.caption->setObjectName(QStringLiteral("BillingCaption"));
  layout->addWidget(row.caption);
  layout->addStretch(1);
  row.number = new QLabel(row.target);
  row.number->setObjectName(QStringLiteral("BillingNumber"));
  layout->addWidget(row.number);
  auto* unitLabel = new QLabel(unit, row.target);
  unitLabel->setObjectName(QStringLiteral("BillingUnit"));
  layout->addWidget(unitLabel);
  // The cast relies on the constructor having installed a QVBoxLayout, and is needed because
  // QLayout::addWidget takes no stretch. Equal stretch shares the height evenly, about 40 each at
  // a panel height of 80.
  static_cast<QVBoxLayout*>(this->layout())->addWidget(row.target, 1);

  bindStyleFlag(row.target, "hovered", row.target->hovered());
  connect(row.target, &TapTarget::tapped, this,
          [this, ipBilling] { account_.switchBillingMode(ipBilling); });
  return row;
}

void BillingPanelView::bindRows() {
  // Sign-in and the failure flag shape both texts as well as the amounts do, so all four
  // properties trigger the refresh.
  bindCall(
      this,
      [this] {
        const bool login = account_.isLogin().value();
        const bool failed = account_.isBalanceFailed().value();
        ipRow_.number->setText(panelIpBalanceText(login, failed, account_.ipBalance().value()));
        flowRow_.number->setText(
            panelFlowBalanceText(login, failed, account_.flowBalance().value()));
      },
      account_.isLogin(), account_.isBalanceFailed(), account_.ipBalance(), account_.flowBalance());
  // Both marks come from one flag, so exactly one is filled: with IP billing on, the IP row gets
  // radio-on and the traffic row radio-off. The theme is a trigger too, since a label keeps the
  // finished pixmap and would go on showing the old colours.
  bindCall(
      this,
      [this] {
        const bool dark = chrome_.isDark().value();
        const bool ip = account_.isIpBilling().value();
        const auto mark = [dark](bool filled) {
          return filled ? themeIcon(QStringLiteral("radio-on"), dark, ThemeColor::Accent)
                        : themeIcon(QStringLiteral("radio-off"), dark);
        };
        ipRow_.mark->setPixmap(mark(ip).pixmap(18));
        flowRow_.mark->setPixmap(mark(!ip).pixmap(18));
      },
      account_.isIpBilling(), chrome_.isDark());
}

void BillingPanelView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(event);
}

void BillingPanelView::retranslate() {
  ipRow_.caption->setText(trKey("IP Balance:"));
  flowRow_.caption->setText(trKey("Traffic Balance:"));
}

}  // namespace kiv::ui
