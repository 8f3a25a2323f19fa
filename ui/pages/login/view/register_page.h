#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class AccountDialogState;
class DialogsPart;
class LoginViewModel;
class ProviderPagesPart;
class RootPageChrome;

// The registration dialog's card: e-mail, password, the captcha with its
// code, "Sign up", the privacy notice and the way back to the sign-in
// dialog. The form lives in the controller's LoginViewModel; opening the
// card empties it and asks for a new captcha, and the card closes itself
// once the registration signs the new account in.
class RegisterPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 420;

  RegisterPage(const RootPageChrome& chrome, AccountDialogState& marks, DialogsPart& dialogs,
               ProviderPagesPart& pages, LoginViewModel& form, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return emailField_; }
  QLineEdit* passwordField() const { return passwordField_; }
  QLineEdit* codeField() const { return codeField_; }
  QLabel* captchaPicture() const { return captcha_; }
  QPushButton* signUpButton() const { return signUpButton_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildLayout();
  QHBoxLayout* codeRow();
  QHBoxLayout* signInRow();
  void bindForm();
  void showCaptcha(const QString& base64);
  void showPrivacyNotice();
  void retranslate();
  void closeDialog();

  const RootPageChrome& chrome_;
  AccountDialogState& marks_;
  DialogsPart& dialogs_;
  ProviderPagesPart& pages_;
  LoginViewModel& form_;
  QToolButton* closeButton_ = nullptr;
  QLabel* title_ = nullptr;
  QLineEdit* emailField_ = nullptr;
  QLineEdit* passwordField_ = nullptr;
  QToolButton* eyeButton_ = nullptr;
  QLineEdit* codeField_ = nullptr;
  QLabel* captcha_ = nullptr;
  QToolButton* refreshButton_ = nullptr;
  QPushButton* signUpButton_ = nullptr;
  QLabel* privacyNotice_ = nullptr;
  QLabel* haveAccountLabel_ = nullptr;
  QPushButton* signInLink_ = nullptr;
};

}  // namespace kiv::ui
