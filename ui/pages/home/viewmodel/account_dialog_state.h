#pragma once

#include <QProperty>

#include <array>
#include <cstddef>

namespace kiv::ui {

// The marks of the sign-in and registration dialogs that outlive them: which
// field has the focus (its border is highlighted) and whether the password
// is hidden. The dialogs are rebuilt at every opening and find the marks as
// they left them.
class AccountDialogState {
 public:
  enum class Field { LoginEmail, LoginPassword, RegisterEmail, RegisterPassword, RegisterCode };
  enum class Dialog { SignIn, Register };

  const QProperty<bool>& isFocused(Field field) const { return focused_[index(field)]; }
  // The field gained or lost the focus.
  void setFocused(Field field, bool focused) { focused_[index(field)] = focused; }

  // The password shows as dots while true, as typed while false; hidden at
  // first.
  const QProperty<bool>& obscuresPassword(Dialog dialog) const { return obscured_[index(dialog)]; }
  // The eye icon beside the password.
  void togglePasswordShown(Dialog dialog) {
    QProperty<bool>& obscured = obscured_[index(dialog)];
    obscured = !obscured.value();
  }

 private:
  static constexpr std::size_t index(Field field) { return static_cast<std::size_t>(field); }
  static constexpr std::size_t index(Dialog dialog) { return static_cast<std::size_t>(dialog); }

  std::array<QProperty<bool>, static_cast<std::size_t>(Field::RegisterCode) + 1> focused_;
  std::array<QProperty<bool>, 2> obscured_{QProperty<bool>(true), QProperty<bool>(true)};
};

}  // namespace kiv::ui
