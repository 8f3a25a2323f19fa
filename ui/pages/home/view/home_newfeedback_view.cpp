/*
 * Builds the feedback card and ties its three fields to the text controllers of the feedback view
 * model. Typed text lives in those controllers, so submitting passes no text, only a callback that
 * closes the card. The close icon closes the same dialog without sending. band() has to run before
 * the theme binding and retranslate(), which use the icon, title and close button it makes.
 */
#include "pages/home/view/home_newfeedback_view.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/viewmodel/feedback_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/dialog_host.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kIconSize = 22;
// Sets the least height of the description. With a line spacing of 16 pixels, for example, it is
// 16 * 4 + 26 = 90.
constexpr int kDescriptionLines = 4;

}  // namespace

HomeNewfeedbackView::HomeNewfeedbackView(const RootPageChrome& chrome, FeedbackViewModel& feedback,
                                         QWidget* parent)
    : QWidget(parent), chrome_(chrome), feedback_(feedback) {
  setObjectName(QStringLiteral("HomeNewfeedbackView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 18);
  layout->setSpacing(0);
  layout->addWidget(band());

  FeedbackViewModel* form = &feedback_;
  auto* fields = new QVBoxLayout();
  fields->setContentsMargins(18, 12, 18, 0);
  fields->setSpacing(4);
  nameLabel_ = fieldLabel();
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName(QStringLiteral("NameField"));
  bindText(nameField_, form->nameController);
  emailLabel_ = fieldLabel();
  emailField_ = new QLineEdit(this);
  emailField_->setObjectName(QStringLiteral("EmailField"));
  // The only field bound with CjkIdeographs::Dropped; the name and the description use the
  // default.
  bindText(emailField_, form->feedbackEmailController, CjkIdeographs::Dropped);
  contentLabel_ = fieldLabel();
  contentField_ = new QPlainTextEdit(this);
  contentField_->setObjectName(QStringLiteral("ContentField"));
  // Tab moves on to the next control instead of putting a tab character into the text.
  contentField_->setTabChangesFocus(true);
  // At least four lines inside the field's padding and border; it takes the
  // room the card has left.
  contentField_->setMinimumHeight(contentField_->fontMetrics().lineSpacing() * kDescriptionLines +
                                  26);
  bindText(contentField_, form->contentController);
  // The description field is left out of this list because it is added after the loop with a
  // stretch factor, which gives it the spare height.
  for (QWidget* widget : std::initializer_list<QWidget*>{nameLabel_, nameField_, emailLabel_,
                                                         emailField_, contentLabel_}) {
    fields->addWidget(widget);
    // A little more room above each label than under it.
    if (qobject_cast<QLabel*>(widget) == nullptr) fields->addSpacing(6);
  }
  fields->addWidget(contentField_, 1);
  fields->addSpacing(14);
  layout->addLayout(fields, 1);

  submitButton_ = new QPushButton(this);
  submitButton_->setObjectName(QStringLiteral("SubmitButton"));
  submitButton_->setCursor(Qt::PointingHandCursor);
  setStyleFlag(submitButton_, "primary", true);
  connect(submitButton_, &QPushButton::clicked, this, [this] {
    // The user may close the card before the callback runs. The QPointer is null once the card is
    // destroyed, so a late callback does nothing. Until the callback runs, the submit button
    // itself leaves the card open.
    feedback_.feedback([card = QPointer<HomeNewfeedbackView>(this)] {
      if (card) DialogHost::closeDialogOf(card);
    });
  });
  auto* submitRow = new QHBoxLayout();
  submitRow->setContentsMargins(18, 0, 18, 0);
  submitRow->addWidget(submitButton_);
  layout->addLayout(submitRow);

  // Both icons are drawn for the theme, so they are made again whenever it changes; the chat icon
  // takes the accent colour and the close icon the default one.
  bindCall(
      this,
      [this] {
        const bool dark = chrome_.isDark().value();
        icon_->setPixmap(themeIcon(QStringLiteral("chat"), dark, ThemeColor::Accent)
                             .pixmap(kIconSize, kIconSize));
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark));
      },
      chrome_.isDark());
  retranslate();
  // Focus given to the card goes to the description, although the name field comes first.
  setFocusProxy(contentField_);
}

// The band at the top: icon, title and close icon, a divider, and the
// invitation to write.
QWidget* HomeNewfeedbackView::band() {
  auto* band = new QFrame(this);
  band->setObjectName(QStringLiteral("FeedbackBand"));
  auto* layout = new QVBoxLayout(band);
  layout->setContentsMargins(18, 12, 12, 12);
  layout->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  icon_ = new QLabel(band);
  icon_->setObjectName(QStringLiteral("FeedbackIcon"));
  header->addWidget(icon_);
  title_ = new QLabel(band);
  title_->setObjectName(QStringLiteral("DialogTitle"));
  // The title takes the spare width and so pushes the close icon to the right edge.
  header->addWidget(title_, 1);
  closeButton_ = new QToolButton(band);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  connect(closeButton_, &QToolButton::clicked, this, [this] { DialogHost::closeDialogOf(this); });
  header->addWidget(closeButton_, 0, Qt::AlignTop);
  layout->addLayout(header);

  auto* divider = new QFrame(band);
  divider->setObjectName(QStringLiteral("Divider"));
  layout->addWidget(divider);

  invitation_ = new QLabel(band);
  invitation_->setObjectName(QStringLiteral("FeedbackInvitation"));
  // Lets a long translation run over several lines instead of widening the card.
  invitation_->setWordWrap(true);
  layout->addWidget(invitation_);
  return band;
}

// All field labels share one object name, so a single style rule can cover them. The text is left
// empty for retranslate() to set.
QLabel* HomeNewfeedbackView::fieldLabel() {
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("FieldLabel"));
  return label;
}

void HomeNewfeedbackView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Touches labels, placeholders and the button only, so a language change leaves what the user has
// typed as it is.
void HomeNewfeedbackView::retranslate() {
  title_->setText(trKey("Feedback"));
  invitation_->setText(trKey("wed"));
  nameLabel_->setText(trKey("Name"));
  nameField_->setPlaceholderText(trKey("Enter"));
  emailLabel_->setText(trKey("Email"));
  emailField_->setPlaceholderText(trKey("Enter"));
  contentLabel_->setText(trKey("Detailed description"));
  contentField_->setPlaceholderText(
      trKey("Please write down your problems and suggestions for this product..."));
  submitButton_->setText(trKey("Submit"));
}

}  // namespace kiv::ui
