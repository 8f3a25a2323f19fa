/*
 * Builds the account panel as one vertical column: a header with name and email, four icon rows, a
 * divider and a log-out row. Clicks and hover changes are not handled here but passed to the
 * PersonalCenterPart, which also supplies the account texts. Icons and account texts are refreshed
 * by bindings on the login, theme and hover properties, while translated texts are rewritten by
 * retranslate(), at the end of construction and on each language change. The add methods append to
 * the same column, so their call order is the order on screen.
 */
#include "pages/home/new_version_view/kivProxy_personal_center_view.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "utils/public_methods.h"
#include "widget/bindings.h"
#include "widget/elided_label.h"
#include "widget/tap_target.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kRowHeight = 40;
constexpr int kRowIconSize = 18;

// The cast is unchecked, so it holds only for a widget whose layout is a QVBoxLayout. The view
// qualifies because its constructor installs one before the first add method runs.
QVBoxLayout* columnOf(QWidget* widget) { return static_cast<QVBoxLayout*>(widget->layout()); }

// Gives the translation key, not the text to show. Logout leaves the switch and takes the final
// return, so any value without a case of its own would also be labelled "Log Out".
const char* textKeyOf(PersonalCenterPart::Row row) {
  using Row = PersonalCenterPart::Row;
  switch (row) {
    case Row::Cdkey:
      return "Redeem Cdkey";
    case Row::Referral:
      return "Referral";
    case Row::Partner:
      return "Partner";
    case Row::Language:
      return "Language";
    case Row::Logout:
      break;
  }
  return "Log Out";
}

}  // namespace

KIVProxyPersonalCenterView::KIVProxyPersonalCenterView(const RootPageChrome& chrome,
                                                       AccountPart& account,
                                                       PersonalCenterPart& center, QWidget* parent)
    : QFrame(parent), chrome_(chrome), account_(account), center_(center) {
  setObjectName(QStringLiteral("KIVProxyPersonalCenterView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 12, 6, 6);
  layout->setSpacing(0);
  addHeader();
  addRow(RowKind::Cdkey, QStringLiteral("RedeemCdkeyRow"), QStringLiteral("gift"));
  addRow(RowKind::Referral, QStringLiteral("ReferralRow"), QStringLiteral("referral"));
  addRow(RowKind::Partner, QStringLiteral("PartnerRow"), QStringLiteral("partner"));
  addRow(RowKind::Language, QStringLiteral("LanguageRow"), QStringLiteral("globe"));
  addLogOut();
  // Has to follow the Language row and the header: the theme callback dereferences languageArrow_,
  // avatar_ and copyButton_, which stay null until those parts are built.
  bindAccount();
  // The labels with translated texts are created empty, and this call fills them for the first
  // time. It needs rows_ and logOutText_ to be complete.
  retranslate();
}

void KIVProxyPersonalCenterView::addHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("PersonalCenterHeader"));
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(8, 0, 4, 8);
  column->setSpacing(4);

  auto* nameRow = new QHBoxLayout();
  nameRow->setSpacing(8);
  avatar_ = new QLabel(header);
  avatar_->setObjectName(QStringLiteral("PersonalCenterAvatar"));
  avatar_->setFixedSize(32, 32);
  avatar_->setAlignment(Qt::AlignCenter);
  nameRow->addWidget(avatar_);
  name_ = new ElidedLabel(header);
  name_->setObjectName(QStringLiteral("PersonalCenterName"));
  nameRow->addWidget(name_, 1);
  column->addLayout(nameRow);

  // The caption stands over the address: in the longer languages it would
  // leave the address no room on one line.
  emailCaption_ = new QLabel(header);
  emailCaption_->setObjectName(QStringLiteral("PersonalCenterEmailCaption"));
  column->addWidget(emailCaption_);
  auto* emailRow = new QHBoxLayout();
  emailRow->setSpacing(4);
  email_ = new ElidedLabel(header);
  email_->setObjectName(QStringLiteral("PersonalCenterEmail"));
  emailRow->addWidget(email_, 1);
  copyButton_ = new QToolButton(header);
  copyButton_->setObjectName(QStringLiteral("CopyEmailButton"));
  copyButton_->setCursor(Qt::PointingHandCursor);
  copyButton_->setIconSize({14, 14});
  // With this as the context object, Qt drops the connection when the view is destroyed, so
  // center_ is not reached through a dead view.
  connect(copyButton_, &QToolButton::clicked, this, [this] { center_.copyAccountEmail(); });
  emailRow->addWidget(copyButton_);
  column->addLayout(emailRow);
  columnOf(this)->addWidget(header);
}

// Builds one row from left to right: icon, text, then a badge for Referral or an arrow for
// Language. The text has the only stretch, so it takes the width the other parts leave and they
// stay at the right end.
void KIVProxyPersonalCenterView::addRow(RowKind kind, const QString& name,
                                        const QString& iconName) {
  // The icon and text pointers start as null and are filled in below. The struct must not be
  // copied before that, or the copy would keep the nulls.
  Row row{kind, new TapTarget(this), nullptr, nullptr, iconName};
  row.target->setObjectName(name);
  row.target->setFixedHeight(kRowHeight);
  setStyleFlag(row.target, "personalCenterRow", true);
  auto* line = new QHBoxLayout(row.target);
  // Tight spacing leaves "Referral" room beside its badge in the narrow panel.
  line->setContentsMargins(8, 0, 4, 0);
  line->setSpacing(4);
  row.icon = new QLabel(row.target);
  line->addWidget(row.icon);
  row.text = new ElidedLabel(row.target);
  row.text->setObjectName(QStringLiteral("PersonalCenterRowText"));
  line->addWidget(row.text, 1);
  if (kind == RowKind::Referral) {
    // Shown as written in every language.
    auto* badge = new QLabel(QStringLiteral("10% Commission"), row.target);
    badge->setObjectName(QStringLiteral("CommissionBadge"));
    line->addWidget(badge, 0, Qt::AlignVCenter);
  }
  if (kind == RowKind::Language) {
    // Kept in a member because restyleRow() doesn't paint it: the arrow follows the theme alone,
    // through bindAccount(), and does not change colour on hover.
    languageArrow_ = new QLabel(row.target);
    line->addWidget(languageArrow_);
  }
  columnOf(this)->addWidget(row.target);

  // Reports both entering and leaving, with the kind of the row. For Language this is the working
  // path, as its tap does nothing.
  connect(row.target, &TapTarget::hoverChanged, this,
          [this, kind](bool in) { center_.hoverPersonalCenterRow(kind, in); });
  connect(row.target, &TapTarget::tapped, this, [this, kind] {
    switch (kind) {
      case RowKind::Cdkey:
        center_.redeemCdkey();
        break;
      case RowKind::Referral:
        center_.openReferralPage();
        break;
      case RowKind::Partner:
        center_.openPartners();
        break;
      case RowKind::Language:  // the pointer already opened the menu
      case RowKind::Logout:
        break;
    }
  });
  // The list and the callback below each get their own copy of the struct. Both point to the same
  // widgets, so changes to a widget are seen through either, but a field changed later in rows_
  // would not reach the callback.
  rows_.append(row);
  bindCall(
      row.target, [this, row] { restyleRow(row); }, row.target->hovered(), chrome_.isDark());
}

// The log-out row is built apart from the others and isn't in rows_: it has a centred text and no
// icon. So restyleRow() and the loop in retranslate() pass it by, and its hover look and its text
// are handled separately.
void KIVProxyPersonalCenterView::addLogOut() {
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("PersonalCenterDivider"));
  columnOf(this)->addSpacing(4);
  columnOf(this)->addWidget(divider);
  columnOf(this)->addSpacing(4);

  logOut_ = new TapTarget(this);
  logOut_->setObjectName(QStringLiteral("LogOutRow"));
  logOut_->setFixedHeight(kRowHeight);
  setStyleFlag(logOut_, "personalCenterRow", true);
  auto* line = new QHBoxLayout(logOut_);
  line->setContentsMargins(8, 0, 8, 0);
  logOutText_ = new QLabel(logOut_);
  logOutText_->setObjectName(QStringLiteral("LogOutText"));
  logOutText_->setAlignment(Qt::AlignCenter);
  line->addWidget(logOutText_);
  columnOf(this)->addWidget(logOut_);

  connect(logOut_, &TapTarget::hoverChanged, this,
          [this](bool in) { center_.hoverPersonalCenterRow(RowKind::Logout, in); });
  connect(logOut_, &TapTarget::tapped, this, [this] { center_.logOutFromPersonalCenter(); });
  // The row and its label each carry the flag, as in restyleRow(), so the style can change the
  // background and the text colour on hover.
  bindStyleFlag(logOut_, "hovered", logOut_->hovered());
  bindStyleFlag(logOutText_, "hovered", logOut_->hovered());
}

void KIVProxyPersonalCenterView::bindAccount() {
  // Account texts and themed icons have separate bindings, so a theme change doesn't rewrite the
  // texts and a login change doesn't redraw the icons.
  bindCall(
      this,
      [this] {
        name_->setText(breakWord(center_.accountNameText()));
        email_->setText(breakWord(center_.accountEmailText()));
      },
      account_.isLogin(), account_.loginModel());
  bindCall(
      this,
      [this] {
        const bool dark = chrome_.isDark().value();
        avatar_->setPixmap(themeIcon(QStringLiteral("user"), dark, ThemeColor::Accent).pixmap(20));
        copyButton_->setIcon(themeIcon(QStringLiteral("copy"), dark));
        // The arrow is drawn smaller than the row icons: 18 - 4 = 14 pixels.
        languageArrow_->setPixmap(
            themeIcon(QStringLiteral("chevron-right"), dark).pixmap(kRowIconSize - 4));
      },
      chrome_.isDark());
}

// A hovered row shows its icon and text in the accent colour.
void KIVProxyPersonalCenterView::restyleRow(const Row& row) {
  const bool hovered = row.target->hovered().value();
  const ThemeColor tint = hovered ? ThemeColor::Accent : ThemeColor::TextSecondary;
  // The icon is a pixmap with its colour drawn in, so it has to be made again for each change of
  // hover or theme. The text only needs its style flag switched.
  row.icon->setPixmap(themeIcon(row.iconName, chrome_.isDark().value(), tint).pixmap(kRowIconSize));
  setStyleFlag(row.target, "hovered", hovered);
  setStyleFlag(row.text, "hovered", hovered);
}

void KIVProxyPersonalCenterView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(event);
}

// Name and email are left out because they are account data, not translations. The row texts go
// through breakWord() as those two do, since they are ElidedLabels too; the log-out text is a
// plain QLabel and is set directly.
void KIVProxyPersonalCenterView::retranslate() {
  emailCaption_->setText(trKey("Email:"));
  for (const Row& row : rows_) row.text->setText(breakWord(trKey(textKeyOf(row.kind))));
  logOutText_->setText(trKey(textKeyOf(RowKind::Logout)));
}

}  // namespace kiv::ui
