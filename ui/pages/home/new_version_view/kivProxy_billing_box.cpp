#include "pages/home/new_version_view/kivProxy_billing_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "utils/balance_text.h"
#include "widget/bindings.h"
#include "widget/fit_label.h"
#include "widget/icon_label.h"
#include "widget/row_button.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

int KivProxyBillingBox::widthFor(const QString& languageCode) {
  // 456.5 and 424.5 logical pixels, rounded to whole ones.
  return languageCode == QLatin1String("en") ? 457 : 425;
}

KivProxyBillingBox::KivProxyBillingBox(HomePageController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("BillingBox"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(buildReloadTarget());
  row->addWidget(buildBalanceBox(), 1);
  row->addWidget(buildShopButton());

  bindCall(
      this, [this] { setFixedWidth(widthFor(controller_->chrome.languageCode.value())); },
      controller_->chrome.languageCode);
  retranslate();
}

RowButton* KivProxyBillingBox::buildReloadTarget() {
  auto* target = new RowButton(this);
  target->setObjectName(QStringLiteral("BillingReload"));
  target->setProperty("role", "barTarget");
  target->setFixedHeight(32);
  target->row()->setContentsMargins(6, 0, 6, 0);
  target->row()->setSpacing(4);
  reloadCaption_ = new FitLabel(target);
  reloadCaption_->setObjectName(QStringLiteral("BillingCaption"));
  target->row()->addWidget(reloadCaption_);
  auto* icon = new IconLabel(16, target);
  target->row()->addWidget(icon);
  bindCall(
      icon,
      [this, icon] {
        icon->setIcon(themeIcon(QStringLiteral("refresh"), controller_->chrome.isDark.value(),
                                ThemeColor::Accent));
      },
      controller_->chrome.isDark);
  connect(target, &QPushButton::clicked, controller_->account, &AccountPart::reloadBalances);
  return target;
}

RowButton* KivProxyBillingBox::buildBalanceBox() {
  auto* box = new RowButton(this);
  box->setObjectName(QStringLiteral("BalanceBox"));
  box->setFixedHeight(32);
  box->row()->setContentsMargins(10, 0, 8, 0);
  box->row()->setSpacing(6);

  balanceCaption_ = new FitLabel(box);
  balanceCaption_->setObjectName(QStringLiteral("BalanceCaption"));
  box->row()->addWidget(balanceCaption_);
  auto* number = new QLabel(box);
  number->setObjectName(QStringLiteral("BalanceNumber"));
  box->row()->addWidget(number);
  // "IPS" and "G" are units, shown as they are.
  auto* unit = new QLabel(box);
  unit->setObjectName(QStringLiteral("BalanceUnit"));
  box->row()->addWidget(unit);
  box->row()->addStretch(1);
  auto* arrow = new IconLabel(14, box);
  arrow->setObjectName(QStringLiteral("BalanceArrow"));
  box->row()->addWidget(arrow);

  HomePageController* c = controller_;
  bindCall(
      number,
      [number, c] {
        number->setText(topBarBalanceText(c->account->isLogin.value(),
                                          c->account->isFlowBilling.value(),
                                          c->account->currentBalance.value()));
      },
      c->account->isLogin, c->account->isFlowBilling, c->account->currentBalance);
  bindCall(
      unit, [unit, c] { unit->setText(c->account->balanceUnit.value()); }, c->account->balanceUnit);
  bindCall(
      arrow,
      [arrow, c] {
        const bool open = c->chrome.showBillingPanel.value();
        arrow->setIcon(
            themeIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                      c->chrome.isDark.value()));
      },
      c->chrome.showBillingPanel, c->chrome.isDark);
  bindCall(
      balanceCaption_, [this] { retranslate(); }, c->account->billingType);
  connect(box, &QPushButton::clicked, c->menus, &RootMenusPart::showChangIpView);
  return box;
}

QToolButton* KivProxyBillingBox::buildShopButton() {
  auto* shop = new QToolButton(this);
  shop->setObjectName(QStringLiteral("ShopButton"));
  shop->setCursor(Qt::PointingHandCursor);
  shop->setIconSize({20, 20});
  bindCall(
      shop,
      [this, shop] {
        shop->setIcon(themeIcon(QStringLiteral("shop"), controller_->chrome.isDark.value(),
                                ThemeColor::Accent));
      },
      controller_->chrome.isDark);
  connect(shop, &QToolButton::clicked, controller_->pages, &ProviderPagesPart::openShop);
  return shop;
}

void KivProxyBillingBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void KivProxyBillingBox::retranslate() {
  reloadCaption_->setText(trKey("BillingModel"));
  const bool ipBilling = controller_->account->billingType.value() == QLatin1String("1");
  balanceCaption_->setText(trKey(ipBilling ? "IP Balance:" : "Traffic Balance:"));
}

}  // namespace kiv::ui
