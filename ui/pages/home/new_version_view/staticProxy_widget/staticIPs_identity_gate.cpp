/*
 * Shows a card on a layer that asks the user to verify their identity, with one button to open the
 * verification and another to load the static IP list again. The card is in no layout: placeCard()
 * sizes and centres it by hand whenever the layer is resized or the language changes. The
 * constructor builds the card before it sets the texts, and the resize event that Qt sends before
 * the first show gives the card its first place.
 */
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_identity_gate.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "lang/tr.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/static_ips_part.h"
#include "widget/bindings.h"
#include "widget/elided_label.h"
#include "widget/icon_label.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kPictureSize = 64;
// The button is a pill: its ends are half circles of this height.
constexpr int kPillHeight = 34;

}  // namespace

StaticIPsIdentityGate::StaticIPsIdentityGate(const RootPageChrome& chrome, ProviderPagesPart& pages,
                                             StaticIpsPart& staticIps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("StaticIPsIdentityGate"));
  setAttribute(Qt::WA_StyledBackground, true);
  buildCard(chrome, pages, staticIps);
  retranslate();
}

// None of the three references is kept as a member, but the lambdas below hold them, so all three
// objects must outlive the gate.
void StaticIPsIdentityGate::buildCard(const RootPageChrome& chrome, ProviderPagesPart& pages,
                                      StaticIpsPart& staticIps) {
  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("VerifyIdentityCard"));
  // The picture stands beside the title and the button; the line under
  // them takes the card's whole width.
  auto* grid = new QGridLayout(card_);
  grid->setContentsMargins(24, 22, 20, 22);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(16);

  title_ = new QLabel(card_);
  title_->setObjectName(QStringLiteral("VerifyIdentityTitle"));
  title_->setWordWrap(true);
  grid->addWidget(title_, 0, 0);

  verify_ = new QPushButton(card_);
  verify_->setObjectName(QStringLiteral("VerifyIdentityButton"));
  verify_->setCursor(Qt::PointingHandCursor);
  verify_->setIconSize({16, 16});
  verify_->setFixedHeight(kPillHeight);
  verify_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(verify_, &QPushButton::clicked, this, [&pages] { pages.openIdentityVerification(); });
  grid->addWidget(verify_, 1, 0, Qt::AlignLeft);

  auto* picture = new IconLabel(kPictureSize, card_);
  picture->setObjectName(QStringLiteral("VerifyIdentityPicture"));
  grid->addWidget(picture, 0, 1, 2, 1, Qt::AlignTop | Qt::AlignRight);

  auto* again = new QHBoxLayout();
  again->setSpacing(4);
  hint_ = new ElidedLabel(card_);
  hint_->setObjectName(QStringLiteral("VerifyIdentityHint"));
  // The hint takes the room first, up to its words' width (set when the
  // card is placed), so "try again" follows the words.
  again->addWidget(hint_, 1);
  tryAgain_ = new QPushButton(card_);
  tryAgain_->setObjectName(QStringLiteral("TryAgainButton"));
  tryAgain_->setCursor(Qt::PointingHandCursor);
  tryAgain_->setIconSize({13, 13});
  // The icon after the words.
  tryAgain_->setLayoutDirection(Qt::RightToLeft);
  setStyleFlag(tryAgain_, "link", true);
  tryAgain_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(tryAgain_, &QPushButton::clicked, this,
          [&staticIps] { staticIps.loadStaticProxyList(true); });
  again->addWidget(tryAgain_);
  // Takes the width left once the hint has reached its maximum, so the button stays next to the
  // words on a wide card.
  again->addStretch(0);
  grid->addLayout(again, 2, 0, 1, 2);

  bindCall(
      card_,
      [this, &chrome, picture] {
        const bool dark = chrome.isDark().value();
        verify_->setIcon(themeIcon(QStringLiteral("shield"), dark, ThemeColor::Card));
        tryAgain_->setIcon(themeIcon(QStringLiteral("refresh"), dark, ThemeColor::Accent));
        picture->setIcon(themeIcon(QStringLiteral("identity-card"), dark, ThemeColor::Accent));
      },
      chrome.isDark());
}

void StaticIPsIdentityGate::placeCard() {
  const int window = this->window()->width();
  // The width is a share of the whole window, not of this layer, held between the two limits: a
  // small window gets kCardMinWidth and a large one kCardMaxWidth.
  const int width = std::clamp(int(window * kCardShare), kCardMinWidth, kCardMaxWidth);
  // A font from the style sheet applies only once the label is polished; measured earlier, the
  // words could give the wrong width.
  hint_->ensurePolished();
  // The limit is the width of the words plus one spare pixel. It is set before the height is asked
  // for, as the card's layout uses it.
  hint_->setMaximumWidth(hint_->fontMetrics().horizontalAdvance(hint_->text()) + 1);
  // The title wraps, so the height depends on the width. heightForWidth() gives -1 when the layout
  // has no such dependence, and then the size hint serves.
  const int height =
      card_->heightForWidth(width) > 0 ? card_->heightForWidth(width) : card_->sizeHint().height();
  QRect area(0, 0, width, height);
  area.moveCenter(rect().center());
  card_->setGeometry(area);
}

void StaticIPsIdentityGate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCard();
}

void StaticIPsIdentityGate::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    // New words have a new width, so the hint's limit and the card's height have to be worked out
    // again.
    placeCard();
  }
  QWidget::changeEvent(event);
}

void StaticIPsIdentityGate::retranslate() {
  title_->setText(trKey("This feature restricts access for security purposes"));
  verify_->setText(trKey("Verify identity"));
  hint_->setText(trKey("If you have already verified your identity, please"));
  hint_->setToolTip(hint_->text());
  tryAgain_->setText(trKey("try again"));
}

// Nothing under the layer may be pressed or scrolled.
void StaticIPsIdentityGate::mousePressEvent(QMouseEvent* event) { event->accept(); }
void StaticIPsIdentityGate::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void StaticIPsIdentityGate::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
// QWidget ignores wheel events by default, which passes them on to the parent widget; accepting
// the event stops that.
void StaticIPsIdentityGate::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace kiv::ui
