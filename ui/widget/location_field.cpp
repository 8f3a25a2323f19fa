/*
 * Builds an input and an arrow button that mirror values owned elsewhere and send user actions
 * back through optional callbacks. The open flag drives both the box's style and the chevron,
 * while an event filter on the two children writes the hover flag and reports presses. The values
 * are held by reference, so the text controller and the properties must outlive the field.
 */
#include "widget/location_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "lang/tr.h"
#include "utils/text_editing_controller.h"
#include "widget/bindings.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

LocationField::LocationField(const QString& name, const char* hintKey, Values values,
                             Actions actions, QWidget* parent)
    : QFrame(parent), hintKey_(hintKey), values_(values), actions_(std::move(actions)) {
  setObjectName(name + QStringLiteral("Box"));
  setProperty("fieldBox", true);

  input_ = new QLineEdit(this);
  input_->setObjectName(name + QStringLiteral("Field"));
  arrow_ = new QToolButton(this);
  arrow_->setObjectName(name + QStringLiteral("Arrow"));
  arrow_->setCursor(Qt::PointingHandCursor);
  arrow_->setIconSize({16, 16});
  arrow_->setFocusPolicy(Qt::NoFocus);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 6, 0);
  layout->setSpacing(0);
  layout->addWidget(input_, 1);
  layout->addWidget(arrow_);

  bindText(input_, values_.text, CjkIdeographs::Dropped);
  // After bindText, so the edit reported is the text without ideographs.
  connect(input_, &QLineEdit::textEdited, this, [this] {
    if (actions_.edited) actions_.edited(values_.text.text());
  });
  connect(arrow_, &QToolButton::clicked, this, [this] {
    if (actions_.arrowTapped) actions_.arrowTapped();
  });
  input_->installEventFilter(this);
  arrow_->installEventFilter(this);

  bindStyleFlag(this, "open", values_.open);
  bindCall(
      this,
      [this] {
        const bool open = values_.open.value();
        // With tintsOnHover false the arrow stays in the secondary colour even while arrowHovered
        // is true.
        const bool tinted = values_.tintsOnHover && values_.arrowHovered.value();
        const ThemeColor tint = tinted ? ThemeColor::Accent : ThemeColor::TextSecondary;
        arrow_->setIcon(
            themeIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                      values_.isDark.value(), tint));
      },
      values_.open, values_.arrowHovered, values_.isDark);
  input_->setPlaceholderText(trKey(hintKey_));
}

// Only observes: the event still reaches its widget, so a press in the input places the cursor as
// usual, after tapped has run.
bool LocationField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::MouseButtonPress && actions_.tapped) {
    actions_.tapped();
  }
  if (watched == arrow_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    values_.arrowHovered = event->type() == QEvent::Enter;
  }
  return QFrame::eventFilter(watched, event);
}

void LocationField::changeEvent(QEvent* event) {
  // The key is kept instead of the translated hint so that it can be looked up again here. Only
  // the pointer is stored, so the key's characters must live as long as the field, as a string
  // literal does.
  if (event->type() == QEvent::LanguageChange) input_->setPlaceholderText(trKey(hintKey_));
  QFrame::changeEvent(event);
}

}  // namespace kiv::ui
