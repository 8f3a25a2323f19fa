/*
 * Lays out the bottom strip in three groups: the line count on the left, the address check and LAN
 * address in the middle, and the country code button on the right. Clicks are passed straight to
 * the controller parts, and the strip keeps no values of its own besides the two hover flags. What
 * it shows comes back through the bindings of bindValues, which read the parts, the chrome and the
 * shared local address. Fixed words are set by retranslate, at the end of construction and again
 * on a language change. The objects passed in are held by reference and must outlive the strip.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxyBottom_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/hover_mark.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kRowHeight = 36;

QString arrowIcon(bool menuOpen) {
  // The menus open above their boxes: the arrow points where they open.
  return menuOpen ? QStringLiteral("chevron-down") : QStringLiteral("chevron-up");
}

}  // namespace

IspProxyBottomWidget::IspProxyBottomWidget(const RootPageChrome& chrome, RootMenusPart& menus,
                                           DialogsPart& dialogs, ProviderPagesPart& pages,
                                           ProviderDataPart& providerData, LineListPart& lines,
                                           QProperty<QString>& localAddress, int topMargin,
                                           QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      menus_(menus),
      dialogs_(dialogs),
      pages_(pages),
      providerData_(providerData),
      lines_(lines),
      localAddress_(localAddress) {
  setObjectName(QStringLiteral("IspProxyBottomWidget"));
  setAttribute(Qt::WA_StyledBackground, true);
  // The height is the sum of the margins and the row, so the controls get exactly kRowHeight: a
  // top margin of 6 gives 6 + 36 + 8 = 50. A change to the bottom margin below has to be made here
  // too.
  setFixedHeight(topMargin + kRowHeight + 8);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, topMargin, 16, 8);
  row->setSpacing(8);

  exhibitionLabel_ = new QLabel(this);
  exhibitionLabel_->setObjectName(QStringLiteral("ExhibitionLabel"));
  row->addWidget(exhibitionLabel_);
  extractNumBox_ = makeBox("ExtractNumBox");
  connect(extractNumBox_, &QPushButton::clicked, this, [this] { menus_.showChangNumSel(); });
  row->addWidget(extractNumBox_);
  // This stretch and the one after the help button have equal weight, so the free width is split
  // evenly on both sides of the middle group.
  row->addStretch(1);

  localIpLabel_ = new QLabel(this);
  localIpLabel_->setObjectName(QStringLiteral("LocalIpLabel"));
  localIpLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(localIpLabel_);
  checkButton_ = new QPushButton(this);
  checkButton_->setObjectName(QStringLiteral("CheckButton"));
  checkButton_->setCursor(Qt::PointingHandCursor);
  // Keeps the pointer state in a property, so the tint can be bound to it together with the theme.
  bindHover(checkButton_, checkButtonHovered_);
  connect(checkButton_, &QPushButton::clicked, this, [this] { providerData_.checkIp(true); });
  row->addWidget(checkButton_);
  row->addSpacing(16);

  // The word is the same in all languages and is not looked up, which is why retranslate leaves
  // this label out and no member keeps it.
  auto* lan = new QLabel(QStringLiteral("LAN"), this);
  lan->setObjectName(QStringLiteral("LanLabel"));
  row->addWidget(lan);
  localAddressBox_ = makeBox("LocalAddressBox");
  connect(localAddressBox_, &QPushButton::clicked, this, [this] { menus_.showLocaLAN(); });
  row->addWidget(localAddressBox_);
  lanHelpButton_ = new QToolButton(this);
  lanHelpButton_->setObjectName(QStringLiteral("LanHelpButton"));
  lanHelpButton_->setCursor(Qt::PointingHandCursor);
  lanHelpButton_->setIconSize({16, 16});
  connect(lanHelpButton_, &QToolButton::clicked, this, [this] { dialogs_.showLanAddressHelp(); });
  row->addWidget(lanHelpButton_);
  row->addStretch(1);

  countryCodeButton_ = new QPushButton(this);
  countryCodeButton_->setObjectName(QStringLiteral("CountryCodeButton"));
  countryCodeButton_->setCursor(Qt::PointingHandCursor);
  bindHover(countryCodeButton_, countryCodeButtonHovered_);
  connect(countryCodeButton_, &QPushButton::clicked, this,
          [this] { pages_.openCountryCodePage(); });
  row->addWidget(countryCodeButton_);

  // Comes after the widgets are built, because the bindings use them through the members.
  bindValues();
  retranslate();
}

// A box that holds a value and the arrow of its menu, after the value.
QPushButton* IspProxyBottomWidget::makeBox(const char* name) {
  auto* box = new QPushButton(this);
  box->setObjectName(QLatin1String(name));
  box->setCursor(Qt::PointingHandCursor);
  // A push button draws its icon before the text; right-to-left direction puts the arrow after it.
  box->setLayoutDirection(Qt::RightToLeft);
  box->setIconSize({14, 14});
  return box;
}

void IspProxyBottomWidget::bindValues() {
  // Hides the whole strip, not single controls, so the layout around it can give its height to the
  // rest of the pane.
  bindVisible(this, chrome_.showBottomBar());
  using Menu = RootPageChrome::Menu;
  // Text and arrow are refreshed together when the count, the menu state or the theme changes.
  // With the count text "10" and the menu closed, the box reads "10 IPs" with chevron-up.
  bindCall(
      extractNumBox_,
      [this] {
        // "IPs" is shown as written.
        extractNumBox_->setText(lines_.extractNumText().value() + QStringLiteral(" IPs"));
        extractNumBox_->setIcon(themeIcon(arrowIcon(chrome_.isOpen(Menu::ExtractNum).value()),
                                          chrome_.isDark().value()));
      },
      lines_.extractNumText(), chrome_.isOpen(Menu::ExtractNum), chrome_.isDark());
  bindCall(
      localAddressBox_,
      [this] {
        localAddressBox_->setText(localAddress_.value());
        localAddressBox_->setIcon(themeIcon(arrowIcon(chrome_.isOpen(Menu::LocalAddress).value()),
                                            chrome_.isDark().value()));
      },
      localAddress_, chrome_.isOpen(Menu::LocalAddress), chrome_.isDark());
  // The label joins a translated prefix with a live address, and either can change alone. This
  // binding covers the address and retranslate covers the prefix, so both must build the text the
  // same way.
  bindCall(
      localIpLabel_,
      [this] { localIpLabel_->setText(trKey("Local IP: ") + providerData_.localIp().value()); },
      providerData_.localIp());
  bindCall(
      lanHelpButton_,
      [this] {
        lanHelpButton_->setIcon(themeIcon(QStringLiteral("help-circle"), chrome_.isDark().value()));
      },
      chrome_.isDark());
  // The hover tint belongs to the light theme only.
  bindCall(
      this,
      [this] {
        // The theme is one of the dependencies, so switching to dark while the pointer rests on a
        // button clears its tint without waiting for the pointer to leave.
        const bool light = !chrome_.isDark().value();
        setStyleFlag(checkButton_, "tinted", light && checkButtonHovered_.value());
        setStyleFlag(countryCodeButton_, "tinted", light && countryCodeButtonHovered_.value());
      },
      chrome_.isDark(), checkButtonHovered_, countryCodeButtonHovered_);
}

void IspProxyBottomWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// The two boxes are left out: their texts are values, not translated words, and the bindings keep
// them current.
void IspProxyBottomWidget::retranslate() {
  exhibitionLabel_->setText(trKey("Exhibition"));
  localIpLabel_->setText(trKey("Local IP: ") + providerData_.localIp().value());
  checkButton_->setText(trKey("Check"));
  countryCodeButton_->setText(trKey("Country Code"));
}

}  // namespace kiv::ui
