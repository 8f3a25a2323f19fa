#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class AccountDialogState;
class AccountPart;
struct DialogFields;
class DialogsPart;
class RootPageChrome;

// The sign-in dialog's card: e-mail and password, "Log In", the browser
// sign-in, and the way to the registration dialog. Its fields, focus and
// password marks and the sign-in itself are the controller's; the card only
// mirrors them and closes itself once a sign-in succeeds.
class LoginPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 420;

  // Opened on the dialog host over the root page (a click outside it closes it).
  LoginPage(const RootPageChrome& chrome, AccountDialogState& marks, DialogFields& fields,
            AccountPart& account, DialogsPart& dialogs, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return emailField_; }
  QLineEdit* passwordField() const { return passwordField_; }
  QToolButton* eyeButton() const { return eyeButton_; }
  QPushButton* loginButton() const { return loginButton_; }
  QPushButton* googleButton() const { return googleButton_; }
  QPushButton* registerLink() const { return registerLink_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildLayout();
  QHBoxLayout* separatorRow();
  QHBoxLayout* registerRow();
  void bindFields();
  void retranslate();
  void signInWithPassword();
  void signInWithBrowser();
  void openRegistration();
  void closeDialog();

  const RootPageChrome& chrome_;
  AccountDialogState& marks_;
  DialogFields& fields_;
  AccountPart& account_;
  DialogsPart& dialogs_;
  QLineEdit* emailField_ = nullptr;
  QLineEdit* passwordField_ = nullptr;
  QToolButton* eyeButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QPushButton* loginButton_ = nullptr;
  QPushButton* googleButton_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* noAccountLabel_ = nullptr;
  QPushButton* registerLink_ = nullptr;
};

}  // namespace kiv::ui
