#pragma once

#include <QString>

namespace kiv::ui {

// The text and caret of one input field, as the input fix-ups need them; the
// views adapt their line edits to it, so the fix-ups build without widgets.
class TextController {
 public:
  virtual ~TextController() = default;
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
  virtual void setCursorPosition(int position) = 0;
};

}  // namespace kiv::ui
