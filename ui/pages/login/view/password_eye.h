#pragma once

class QLineEdit;
class QToolButton;

namespace kiv::ui {

// Puts an icon button inside the end of a password field (the text stops
// short of it) and gives it back; the caller sets its icon and what a
// click does.
QToolButton* addEyeButton(QLineEdit* field);

}  // namespace kiv::ui
