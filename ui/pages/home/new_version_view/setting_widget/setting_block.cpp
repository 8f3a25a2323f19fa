/*
 * Builds the common frame of a settings block, a caption line over a row of controls, and keeps
 * its texts in the current language. The helpers that add labels, fields and buttons append the
 * widget to the row and record it with its key in labelled_, and retranslate() walks that list
 * after a language change. The row runs left to right in the order of the calls, so a subclass
 * adds its stretch last.
 */
#include "pages/home/new_version_view/setting_widget/setting_block.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "widget/bindings.h"
#include "widget/fit_label.h"

namespace kiv::ui {
namespace {

// Long hints shrink this far before they are cut.
constexpr qreal kHintScale = 0.8;

}  // namespace

// The keys are stored as bare pointers, not copied, so they must outlive the block, as string
// literals do. A hint is built only beside a caption: with a null caption key, a hint key shows
// nothing.
SettingBlock::SettingBlock(const QString& name, const char* captionKey, const char* hintKey,
                           QWidget* parent)
    : QWidget(parent), captionKey_(captionKey), hintKey_(hintKey) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kCaptionGap);

  if (captionKey_ != nullptr) {
    auto* captionLine = new QHBoxLayout();
    captionLine->setSpacing(6);
    // A caption with a hint beside it stays on one line; a caption alone
    // may wrap.
    caption_ = hintKey_ != nullptr ? new FitLabel(this, 1.0) : new QLabel(this);
    caption_->setObjectName(QStringLiteral("SettingCaption"));
    caption_->setWordWrap(hintKey_ == nullptr);
    captionLine->addWidget(caption_, hintKey_ != nullptr ? 0 : 1);
    if (hintKey_ != nullptr) {
      hint_ = new FitLabel(this, kHintScale);
      hint_->setObjectName(QStringLiteral("SettingHint"));
      // The hint gives way before the caption does.
      hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      captionLine->addWidget(hint_, 1);
    }
    column->addLayout(captionLine);
  }

  controls_ = new QHBoxLayout();
  controls_->setSpacing(12);
  column->addLayout(controls_);
  // A virtual call from a constructor stays in the class being built, so this reaches the empty
  // retranslateControls() here; a subclass has to set the first texts of its own controls itself.
  retranslate();
}

QString SettingBlock::captionText() const {
  return caption_ != nullptr ? caption_->text() : QString();
}

QString SettingBlock::hintText() const { return hint_ != nullptr ? hint_->text() : QString(); }

void SettingBlock::addLabel(const char* textKey) {
  auto* label = new QLabel(trKey(textKey), this);
  label->setObjectName(QStringLiteral("SettingFieldLabel"));
  labelled_.append({label, textKey});
  controls_->addWidget(label);
}

QLineEdit* SettingBlock::addField(const char* name, const char* hintKey, int width) {
  auto* field = new QLineEdit(this);
  field->setObjectName(QLatin1String(name));
  field->setFixedWidth(width);
  field->setPlaceholderText(trKey(hintKey));
  labelled_.append({field, hintKey});
  controls_->addWidget(field);
  return field;
}

QPushButton* SettingBlock::addButton(const char* name, const char* textKey) {
  auto* button = new QPushButton(trKey(textKey), this);
  button->setObjectName(QLatin1String(name));
  button->setCursor(Qt::PointingHandCursor);
  setStyleFlag(button, "primary", true);
  labelled_.append({button, textKey});
  controls_->addWidget(button);
  return button;
}

void SettingBlock::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void SettingBlock::retranslate() {
  if (caption_ != nullptr) caption_->setText(trKey(captionKey_));
  if (hint_ != nullptr) {
    hint_->setText(trKey(hintKey_));
    hint_->setToolTip(hint_->text());
  }
  for (const Labelled& item : labelled_) {
    // The widget's type decides where the text goes: into a field's placeholder, or into the text
    // of a button or label. What the user typed in a field stays untouched.
    if (auto* field = qobject_cast<QLineEdit*>(item.widget)) {
      field->setPlaceholderText(trKey(item.key));
    } else if (auto* button = qobject_cast<QPushButton*>(item.widget)) {
      button->setText(trKey(item.key));
    } else if (auto* label = qobject_cast<QLabel*>(item.widget)) {
      label->setText(trKey(item.key));
    }
  }
  retranslateControls();
}

}  // namespace kiv::ui
