/*
 * Builds the top bar as one horizontal row and connects its widgets to the controllers passed in.
 * Clicks go straight to the menus or dialogs controller, and what the bar shows comes back through
 * bindings on the login, theme, configuration and menu properties. The sign-in buttons and the
 * user box are both created up front, and the login flag decides which of them is visible. Widgets
 * are added from left to right, so the order of the calls in the constructor is the layout. The
 * controllers are held by reference and must outlive the bar.
 */
#include "pages/home/new_version_view/kivProxy_top_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/new_version_view/kivProxy_billing_box.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/debug_console.h"
#include "widget/bindings.h"
#include "widget/fit_label.h"
#include "widget/hover_mark.h"
#include "widget/icon_label.h"
#include "widget/network_image.h"
#include "widget/row_button.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr QSize kPromotionSize{180, 40};
constexpr QSize kUserBoxSize{145, 30};

}  // namespace

Kivporxymiantopview::Kivporxymiantopview(const RootPageChrome& chrome, AccountPart& account,
                                         RootMenusPart& menus, ProviderPagesPart& pages,
                                         DialogsPart& dialogs, ProviderDataPart& providerData,
                                         ImageCache& images, QWidget* parent)
    : QFrame(parent),
      chrome_(chrome),
      account_(account),
      menus_(menus),
      pages_(pages),
      dialogs_(dialogs),
      providerData_(providerData),
      images_(images) {
  setObjectName(QStringLiteral("TopBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(12);

  auto* billingBox = new KivProxyBillingBox(chrome_, account_, menus_, pages_, this);
  // The billing box and the promotion picture follow the same flag, so they appear and disappear
  // together.
  bindVisible(billingBox, chrome_.showBillingBox());
  row->addWidget(billingBox);
  addPromotionImage(row);
  // The only stretch in the row: it takes up the spare width, which keeps the billing part at the
  // left edge and the account part at the right.
  row->addStretch(1);

  // Must run before the login binding and retranslate(), since both dereference logIn_ and
  // register_, which are null until then.
  addSignInButtons(row);
  RowButton* userBox = buildUserBox();
  row->addWidget(userBox);
  // Qt layouts give hidden widgets no room, so the two buttons and the user box can sit next to
  // each other in the row and still use only the space of whichever is shown.
  bindCall(
      this,
      [this, userBox] {
        // What leaves hides before what comes shows, so that the bar never
        // asks the window for room for both (which would widen it for good).
        if (account_.isLogin().value()) {
          logIn_->hide();
          register_->hide();
          userBox->show();
        } else {
          userBox->hide();
          logIn_->show();
          register_->show();
        }
      },
      account_.isLogin());
  row->addSpacing(4);
  // The moon leads to the dark theme, the sun back to the light one.
  QToolButton* theme =
      iconButton(QStringLiteral("ThemeButton"), QStringLiteral("moon"), QStringLiteral("sun"));
  connect(theme, &QToolButton::clicked, &menus_, &RootMenusPart::toggleTheme);
  row->addWidget(theme);
  QToolButton* messages =
      iconButton(QStringLiteral("MessageButton"), QStringLiteral("bell"), QStringLiteral("bell"));
  connect(messages, &QToolButton::clicked, &menus_, &RootMenusPart::openMessages);
  row->addWidget(messages);
  // The two sign-in buttons are created without a text and get it here.
  retranslate();
}

// The price picture of the active billing mode; nothing in its place while
// it loads or when it can't be loaded.
void Kivporxymiantopview::addPromotionImage(QHBoxLayout* row) {
  auto* picture = new NetworkImage(images_, this);
  picture->setObjectName(QStringLiteral("PromotionImage"));
  // The size is fixed so that a picture with other dimensions can't stretch the bar. 40 pixels of
  // height fit within the bar's 50.
  picture->setFixedSize(kPromotionSize);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(picture);
  bindVisible(picture, chrome_.showBillingBox());
  // Three properties take part because the address depends on the configuration, on whether it has
  // loaded, and on the billing mode. A change in any of them sets the address again.
  bindCall(
      picture,
      [picture, this] {
        // This prints ip_price_image_url as it stands in the configuration, or "null" when it has
        // no value. The address really used is the one promotionImageUrl() picks, so the two can
        // differ.
        debugPrint(QStringLiteral("Current promotion link ") +
                   providerData_.configModel().value().ip_price_image_url.value_or(
                       QStringLiteral("null")));
        picture->setAddress(QUrl(providerData_.promotionImageUrl()));
      },
      providerData_.configModel(), providerData_.isConfigLoaded(), account_.isIpBilling());
}

// Creates both buttons whatever the login state; the constructor's binding hides or shows them
// afterwards. Their widths are minimums, so a longer translation can widen a button, while the
// height stays at 28.
void Kivporxymiantopview::addSignInButtons(QHBoxLayout* row) {
  logIn_ = new QPushButton(this);
  logIn_->setObjectName(QStringLiteral("TopLogInButton"));
  logIn_->setCursor(Qt::PointingHandCursor);
  logIn_->setMinimumWidth(57);
  logIn_->setFixedHeight(28);
  connect(logIn_, &QPushButton::clicked, &dialogs_, &DialogsPart::showLoginPage);
  row->addWidget(logIn_);

  register_ = new QPushButton(this);
  register_->setObjectName(QStringLiteral("TopRegisterButton"));
  register_->setCursor(Qt::PointingHandCursor);
  register_->setMinimumWidth(70);
  register_->setFixedHeight(28);
  setStyleFlag(register_, "primary", true);
  connect(register_, &QPushButton::clicked, &dialogs_, &DialogsPart::showRegisterPage);
  row->addWidget(register_);
}

// The signed-in user's box: avatar, name, and an arrow up while the
// personal centre is open.
RowButton* Kivporxymiantopview::buildUserBox() {
  auto* box = new RowButton(this);
  box->setObjectName(QStringLiteral("UserBox"));
  // With a fixed box, the name gets what is left over. If the icons take 18 and 14 pixels, that is
  // 145 - 16 (margins) - 12 (two gaps) - 32 = 85 pixels.
  box->setFixedSize(kUserBoxSize);
  box->row()->setContentsMargins(8, 0, 8, 0);
  box->row()->setSpacing(6);
  auto* avatar = new IconLabel(18, box);
  box->row()->addWidget(avatar);
  // A long name is cut, never shrunk.
  auto* name = new FitLabel(box, 1.0);
  name->setObjectName(QStringLiteral("UserName"));
  box->row()->addWidget(name, 1);
  auto* arrow = new IconLabel(14, box);
  arrow->setObjectName(QStringLiteral("UserArrow"));
  box->row()->addWidget(arrow);

  bindCall(
      name,
      [name, this] {
        // The login info is optional. Without it the name is cleared, so the previous user's name
        // doesn't stay in the hidden box after signing out.
        const std::optional<LoginInfoModel> info = account_.loginModel().value().info;
        name->setText(info ? info->username : QString());
      },
      account_.loginModel());
  // One callback draws both icons. The avatar depends only on the theme, but the arrow also on
  // whether the menu is open, so either property redraws the pair.
  bindCall(
      box,
      [avatar, arrow, this] {
        const bool dark = chrome_.isDark().value();
        avatar->setIcon(themeIcon(QStringLiteral("user"), dark, ThemeColor::Accent));
        arrow->setIcon(themeIcon(chrome_.isOpen(RootPageChrome::Menu::PersonalCenter).value()
                                     ? QStringLiteral("chevron-up")
                                     : QStringLiteral("chevron-down"),
                                 dark));
      },
      chrome_.isOpen(RootPageChrome::Menu::PersonalCenter), chrome_.isDark());
  // The box doesn't turn its own arrow: the click goes to the menus controller, and the arrow
  // changes only when the chrome's open flag does.
  connect(box, &QPushButton::clicked, &menus_, &RootMenusPart::showPersonalCenterView);
  return box;
}

// An icon button, one glyph for each theme, drawn in the accent while the
// pointer is over it.
QToolButton* Kivporxymiantopview::iconButton(const QString& name, const QString& lightGlyph,
                                             const QString& darkGlyph) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize({20, 20});
  // The callback below holds this property by reference, so it has to live as long as the button's
  // binding.
  const QProperty<bool>& hovered = makeHoverMark(button);
  // The glyph names are captured by value because the parameters are references to strings that
  // may be temporaries, as they are in the constructor, and the callback runs long after this
  // call.
  bindCall(
      button,
      [button, &hovered, lightGlyph, darkGlyph, this] {
        const bool dark = chrome_.isDark().value();
        button->setIcon(
            themeIcon(dark ? darkGlyph : lightGlyph, dark,
                      hovered.value() ? ThemeColor::Accent : ThemeColor::TextSecondary));
      },
      hovered, chrome_.isDark());
  return button;
}

// Qt passes a double click up to the bar only when the child under the pointer didn't accept it,
// so the buttons keep theirs.
void Kivporxymiantopview::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseDoubleClickEvent(event);
  windowUtil_.windowMaximize();
}

// The base class still gets every event, including the language change handled here.
void Kivporxymiantopview::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(event);
}

// Covers just the two sign-in buttons. The user name is account data and the other buttons made
// here show icons only.
void Kivporxymiantopview::retranslate() {
  logIn_->setText(trKey("Log In"));
  register_->setText(trKey("Register"));
}

}  // namespace kiv::ui
