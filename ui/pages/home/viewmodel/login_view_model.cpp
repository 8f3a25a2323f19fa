/*
 * Drives the registration form: a fetched captcha fills two observable properties, and registering
 * sends the three field texts with the id that came with the picture. Both requests answer through
 * callbacks holding a QPointer to this object, so an answer arriving after its destruction is
 * dropped.
 */
#include "pages/home/viewmodel/login_view_model.h"

#include <QPointer>

#include "common/effects.h"
#include "common/services.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/model_json.h"
#include "pages/home/controller/account_part.h"
#include "utils/local_storage.h"

namespace kiv::ui {

// Both references must outlive this object. loadUserData is called without a check after a
// registration, so it must not be empty.
LoginViewModel::LoginViewModel(Services& services, AccountPart& account,
                               std::function<void()> loadUserData, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(account),
      loadUserData_(std::move(loadUserData)) {}

// Without a comma lastIndexOf gives -1, so the cut starts at 0 and bare Base64 passes whole. In
// "data:image/svg+xml;base64,AAAA" the comma is at 25, and the text from 26 on is "AAAA".
QString LoginViewModel::captchaPayload(const QString& img) {
  return img.mid(img.lastIndexOf(QLatin1Char(',')) + 1);
}

void LoginViewModel::prepareForm() {
  getPicCode();
  emailController.clear();
  passwordController.clear();
  codeController.clear();
}

void LoginViewModel::getPicCode() {
  services_.repository.GetPicCode([self = QPointer(this)](const Json& data) {
    // An answer that is no object keeps the previous captcha. Otherwise picture and id are
    // replaced together, an absent value becoming empty, so an old id is never paired with a new
    // picture.
    if (!self || !data.is_object()) return;
    self->captchaImage = captchaPayload(model_json::optionalText(data, "img").value_or(QString()));
    self->captchaId = model_json::optionalText(data, "captchaId").value_or(QString());
  });
}

void LoginViewModel::registerAccount(std::function<void()> success) {
  const struct {
    const TextEditingController& field;
    const char* missing;
  } checks[] = {{emailController, "Please enter email address"},
                {passwordController, "Please enter password"},
                {codeController, "Please enter confirmPassword"}};
  // The table's order decides which toast appears when several fields are empty. Texts are not
  // trimmed, so a single space counts as filled.
  for (const auto& check : checks) {
    if (check.field.text().isEmpty()) {
      services_.effects.showInfo(trKey(check.missing));
      return;
    }
  }
  services_.repository.userRegister(emailController.text(), passwordController.text(),
                                    codeController.text(), captchaId.value(),
                                    [self = QPointer(this), services = &services_,
                                     success = std::move(success)](const LoginModel& model) {
                                      if (!self) return;
                                      // Less than a sign-in: the sign-in and feedback fields, the
                                      // billing mode, the bulletins and a running browser poll stay
                                      // as they are.
                                      self->account_.acceptRegistration(model);
                                      // The account is taken over first, so the dialog's callback
                                      // and the data load both run with the new account in place.
                                      if (success) success();
                                      self->loadUserData_();
                                      if (!self->account_.isProxyStarted())
                                        self->account_.startProxy();
                                    });
}

}  // namespace kiv::ui
