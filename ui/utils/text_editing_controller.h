#pragma once

#include <QObject>
#include <QString>

#include "utils/text_controller.h"

namespace kiv::ui {

// An editable text that outlives the field showing it: the controllers own
// one per input field, the views mirror it into a line edit and write the
// user's typing back.
class TextEditingController : public QObject, public TextController {
  Q_OBJECT
 public:
  using QObject::QObject;

  QString text() const override { return text_; }
  // Sets the text and puts the caret at its end; notifies only a change.
  void setText(const QString& text) override;
  void setCursorPosition(int position) override;
  int cursorPosition() const { return cursorPosition_; }
  void clear() { setText(QString()); }

 signals:
  void textChanged(const QString& text);

 private:
  QString text_;
  int cursorPosition_ = 0;
};

}  // namespace kiv::ui
