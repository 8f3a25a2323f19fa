#pragma once

#include <QObject>
#include <QProperty>
#include <QString>

#include <functional>

#include "utils/text_editing_controller.h"

namespace kiv::ui {

class AccountPart;
struct Services;

// The registration form and its captcha. The form's texts outlive the
// dialog but are emptied each time it opens; the captcha stays until a new
// one arrives, so a reopened dialog shows the last picture meanwhile.
class LoginViewModel : public QObject {
  Q_OBJECT
 public:
  // `loadUserData` loads a newly signed-in account's tables and balances.
  LoginViewModel(Services& services, AccountPart& account, std::function<void()> loadUserData,
                 QObject* parent = nullptr);

  // The captcha in a data address ("data:image/svg+xml;base64,AAAA") or as
  // bare Base64: the picture's Base64 text after the last comma.
  static QString captchaPayload(const QString& img);

  // Empties the three fields and asks for a new captcha (not awaited).
  void prepareForm();
  // Asks the provider for a captcha with the loading overlay; on success
  // replaces captchaImage and captchaId, on failure changes nothing.
  void getPicCode();
  // Checks the fields in the order e-mail, password, code (an info toast for
  // the first empty one, nothing sent), then registers with the current
  // captchaId. Success signs the new account in as a registration does:
  // stored, `success` (the dialog closing), the account's data, and the
  // engine unless it runs. A refusal leaves everything as it was.
  void registerAccount(std::function<void()> success = {});

  QProperty<QString> captchaId;
  // Base64 text of the captcha's picture, without a data-address header.
  QProperty<QString> captchaImage;
  TextEditingController emailController;
  TextEditingController passwordController;
  TextEditingController codeController;

 private:
  Services& services_;
  AccountPart& account_;
  std::function<void()> loadUserData_;
};

}  // namespace kiv::ui
