#include "widget/bindings.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

#include "utils/login_input_filter.h"
#include "utils/text_editing_controller.h"

namespace kiv::ui {
namespace {

// Takes the ideographs out of what the user just typed into the field and
// returns the rest; the caret stays after the same kept characters.
QString dropIdeographs(QLineEdit* field, const QString& typed) {
  const QString kept = withoutCjkIdeographs(typed);
  if (kept == typed) return typed;
  const auto caret = withoutCjkIdeographs(typed.left(field->cursorPosition())).size();
  field->setText(kept);
  field->setCursorPosition(static_cast<int>(caret));
  return kept;
}

}  // namespace

void bindText(QLineEdit* field, TextEditingController& text, CjkIdeographs ideographs) {
  field->setText(text.text());
  // textEdited reports the user's edits only (typing, pasting, input methods),
  // so the controller's own changes below do not come back here.
  QObject::connect(
      field, &QLineEdit::textEdited, field, [field, &text, ideographs](const QString& typed) {
        text.setText(ideographs == CjkIdeographs::Dropped ? dropIdeographs(field, typed) : typed);
      });
  QObject::connect(&text, &TextEditingController::textChanged, field, [field](const QString& now) {
    if (field->text() != now) field->setText(now);
  });
}

void bindText(QPlainTextEdit* field, TextEditingController& text) {
  field->setPlainText(text.text());
  // textChanged also reports the text set below; the comparisons stop the
  // echo, and a controller's text replaces the field's only when it differs.
  QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, &text] {
    const QString typed = field->toPlainText();
    if (typed != text.text()) text.setText(typed);
  });
  QObject::connect(&text, &TextEditingController::textChanged, field, [field](const QString& now) {
    if (field->toPlainText() != now) field->setPlainText(now);
  });
}

void bindVisible(QWidget* widget, const QProperty<bool>& flag) {
  bindCall(
      widget, [widget, &flag] { widget->setVisible(flag.value()); }, flag);
}

void bindEnabled(QWidget* widget, const QProperty<bool>& flag) {
  bindCall(
      widget, [widget, &flag] { widget->setEnabled(flag.value()); }, flag);
}

void bindChecked(QAbstractButton* button, const QProperty<bool>& flag) {
  bindCall(
      button, [button, &flag] { button->setChecked(flag.value()); }, flag);
}

void setStyleFlag(QWidget* widget, const char* name, bool on) {
  if (widget->property(name).isValid() && widget->property(name).toBool() == on) return;
  widget->setProperty(name, on);
  // Style sheets match dynamic properties only when the widget is polished.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

void bindStyleFlag(QWidget* widget, const char* name, const QProperty<bool>& flag) {
  bindCall(
      widget,
      [widget, name = QByteArray(name), &flag] {
        setStyleFlag(widget, name.constData(), flag.value());
      },
      flag);
}

}  // namespace kiv::ui
