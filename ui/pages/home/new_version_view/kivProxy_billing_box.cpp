/*
 * Lays out three pressable parts in one row and ties what they show to the account's and the
 * page's observable values. Data comes in through the bindings, while presses go straight out to
 * the account, menu and provider-page objects, so no balance or open state is stored here. Those
 * objects are held by reference and have to outlive the box. Captions are written apart from the
 * builders, in one step that also serves language and billing-type changes.
 */
#include "pages/home/new_version_view/kivProxy_billing_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/balance_text.h"
#include "widget/bindings.h"
#include "widget/fit_label.h"
#include "widget/icon_label.h"
#include "widget/row_button.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

// The code has to match exactly: "en" gives 457, and any other text, an empty one included, gives
// 425.
int KivProxyBillingBox::widthFor(const QString& languageCode) {
  // 456.5 and 424.5 logical pixels, rounded to whole ones.
  return languageCode == QLatin1String("en") ? 457 : 425;
}

KivProxyBillingBox::KivProxyBillingBox(const RootPageChrome& chrome, AccountPart& account,
                                       RootMenusPart& menus, ProviderPagesPart& pages,
                                       QWidget* parent)
    : QWidget(parent), chrome_(chrome), account_(account), menus_(menus), pages_(pages) {
  setObjectName(QStringLiteral("BillingBox"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The reload target is built before the balance box because the balance box binds a call to
  // retranslate(), which writes to both captions; the reload caption's pointer is null until this
  // builder has run.
  row->addWidget(buildReloadTarget());
  // Only the balance box stretches: the whole box has a fixed width, and this part takes what the
  // reload target and the shop button leave.
  row->addWidget(buildBalanceBox(), 1);
  row->addWidget(buildShopButton());

  bindCall(
      this, [this] { setFixedWidth(widthFor(chrome_.languageCode().value())); },
      chrome_.languageCode());
  // The builders create the two captions without text, so they are filled here, once both exist.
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
        icon->setIcon(
            themeIcon(QStringLiteral("refresh"), chrome_.isDark().value(), ThemeColor::Accent));
      },
      chrome_.isDark());
  // The press only asks for a reload. The new figure reaches the number label through its binding
  // to the account's values, not through this connection.
  connect(target, &QPushButton::clicked, &account_, &AccountPart::reloadBalances);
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
  // The stretch takes the spare width, so the number and unit stay beside the caption and the
  // arrow sits at the right end.
  box->row()->addStretch(1);
  auto* arrow = new IconLabel(14, box);
  arrow->setObjectName(QStringLiteral("BalanceArrow"));
  box->row()->addWidget(arrow);
  // The text depends on the login state, the billing mode and the balance together. All three are
  // listed as sources, since a change in one of them alone can alter what has to be shown.
  bindCall(
      number,
      [number, this] {
        number->setText(topBarBalanceText(account_.isLogin().value(),
                                          account_.isFlowBilling().value(),
                                          account_.currentBalance().value()));
      },
      account_.isLogin(), account_.isFlowBilling(), account_.currentBalance());
  bindCall(
      unit, [unit, this] { unit->setText(account_.balanceUnit().value()); },
      account_.balanceUnit());
  bindCall(
      arrow,
      [arrow, this] {
        const bool open = chrome_.isOpen(RootPageChrome::Menu::BillingPanel).value();
        arrow->setIcon(
            themeIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                      chrome_.isDark().value()));
      },
      chrome_.isOpen(RootPageChrome::Menu::BillingPanel), chrome_.isDark());
  // The caption's wording depends on the billing type as well as the language, so a change of type
  // runs the same step as a language switch.
  bindCall(
      balanceCaption_, [this] { retranslate(); }, account_.billingType());
  connect(box, &QPushButton::clicked, &menus_, &RootMenusPart::showChangIpView);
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
        shop->setIcon(
            themeIcon(QStringLiteral("shop"), chrome_.isDark().value(), ThemeColor::Accent));
      },
      chrome_.isDark());
  connect(shop, &QToolButton::clicked, &pages_, &ProviderPagesPart::openShop);
  return shop;
}

void KivProxyBillingBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void KivProxyBillingBox::retranslate() {
  reloadCaption_->setText(trKey("BillingModel"));
  // The type is compared as text: "1" selects the IP caption, and every other value, an empty one
  // included, selects the traffic caption.
  const bool ipBilling = account_.billingType().value() == QLatin1String("1");
  balanceCaption_->setText(trKey(ipBilling ? "IP Balance:" : "Traffic Balance:"));
}

}  // namespace kiv::ui
