#include "utils/text_editing_controller.h"

#include <algorithm>

namespace kiv::ui {

void TextEditingController::setText(const QString& text) {
  cursorPosition_ = static_cast<int>(text.size());
  if (text == text_) return;
  text_ = text;
  emit textChanged(text_);
}

void TextEditingController::setCursorPosition(int position) {
  cursorPosition_ = std::clamp(position, 0, static_cast<int>(text_.size()));
}

}  // namespace kiv::ui
