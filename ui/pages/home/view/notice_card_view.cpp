/*
 * Lays out the notice card and keeps it in step with the provider's data and the theme. Title and
 * subtitle follow properties of ProviderDataPart, the icons follow the chrome's dark flag, and the
 * button texts follow the language. Clicks are forwarded to ProviderDataPart, and the card does
 * not hide itself here. The widgets are created first, since the bindings and retranslate() at the
 * end of the constructor write to them.
 */
#include "pages/home/view/notice_card_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/elided_label.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

NoticeCardView::NoticeCardView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                               QWidget* parent)
    : QFrame(parent), chrome_(chrome), providerData_(providerData) {
  setObjectName(QStringLiteral("NoticeCardView"));
  auto* layout = new QVBoxLayout(this);
  // The right margin is only 8 so that the close icon can sit near the corner. The rows below add
  // 8 of their own, which makes 16 and matches the left side. At kWidth, 260, that leaves 228 for
  // their content.
  layout->setContentsMargins(16, 8, 8, 16);
  layout->setSpacing(6);

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("NoticeCloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  connect(closeButton_, &QToolButton::clicked, this, [this] { providerData_.closeNoticeCard(); });
  layout->addWidget(closeButton_, 0, Qt::AlignRight);

  auto* titleRow = new QHBoxLayout();
  titleRow->setContentsMargins(0, 0, 8, 0);
  titleRow->setSpacing(8);
  bell_ = new QLabel(this);
  titleRow->addWidget(bell_);
  title_ = new ElidedLabel(this);
  title_->setObjectName(QStringLiteral("NoticeTitle"));
  titleRow->addWidget(title_, 1);
  layout->addLayout(titleRow);

  subtitle_ = new ElidedLabel(this);
  subtitle_->setObjectName(QStringLiteral("NoticeSubtitle"));
  subtitle_->setContentsMargins(0, 0, 8, 0);
  layout->addWidget(subtitle_);
  layout->addSpacing(6);

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(0, 0, 8, 0);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  knownButton_ = new QPushButton(this);
  knownButton_->setObjectName(QStringLiteral("NoticeKnownButton"));
  // The width is fixed as well as the height, so a translation of this label has to fit in 88. The
  // details button fixes its height only and can grow with its text.
  knownButton_->setFixedSize(88, 30);
  connect(knownButton_, &QPushButton::clicked, this, [this] { providerData_.closeNoticeCard(); });
  buttons->addWidget(knownButton_);
  detailsButton_ = new QPushButton(this);
  detailsButton_->setObjectName(QStringLiteral("NoticeDetailsButton"));
  detailsButton_->setFixedHeight(30);
  setStyleFlag(detailsButton_, "primary", true);
  // A single call covers both hiding the card and opening the bulletin, so closeNoticeCard() is
  // not called here as well.
  connect(detailsButton_, &QPushButton::clicked, this,
          [this] { providerData_.viewNoticeDetails(); });
  buttons->addWidget(detailsButton_);
  layout->addLayout(buttons);
  for (QPushButton* button : {knownButton_, detailsButton_}) {
    button->setCursor(Qt::PointingHandCursor);
  }

  // Title and subtitle have separate bindings, each renewing just its own label.
  bindCall(
      this, [this] { title_->setText(providerData_.noticeTitle().value()); },
      providerData_.noticeTitle());
  bindCall(
      this, [this] { subtitle_->setText(providerData_.noticeSubtitle().value()); },
      providerData_.noticeSubtitle());
  bindCall(
      this,
      [this] {
        // Icons are pixmaps made for one theme, so a style sheet change would not recolour them;
        // both are made anew when the flag changes.
        const bool dark = chrome_.isDark().value();
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark));
        bell_->setPixmap(themeIcon(QStringLiteral("bell"), dark, ThemeColor::Accent).pixmap(18));
      },
      chrome_.isDark());
  retranslate();
}

void NoticeCardView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QFrame::changeEvent(event);
}

// Title and subtitle are absent here because they are the provider's own texts, shown as received.
void NoticeCardView::retranslate() {
  knownButton_->setText(trKey("Known"));
  detailsButton_->setText(trKey("View Details"));
}

}  // namespace kiv::ui
