#include "pages/home/controller/stored_sign_in_retry.h"

#include <QPointer>

#include "common/services.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "pages/home/controller/bind_form.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {

StoredSignInRetry::StoredSignInRetry(Services& services, SignedIn signedIn, Failed failed,
                                     QObject* parent)
    : QObject(parent),
      services_(services),
      signedIn_(std::move(signedIn)),
      failed_(std::move(failed)) {
  timer_.setInterval(kRetryMs);
  connect(&timer_, &QTimer::timeout, this, [this] { attempt(false); });
}

void StoredSignInRetry::start() { attempt(true); }

void StoredSignInRetry::retryNow() {
  if (!isWaiting()) return;
  attempt(false);
}

void StoredSignInRetry::stop() {
  timer_.stop();
  ++attempt_;
}

void StoredSignInRetry::attempt(bool isLoading) {
  const auto stored = services_.storage.getLoginModel();
  if (!stored || !stored->info) {
    stop();
    return;
  }
  const quint64 mine = ++attempt_;
  const LoginInfoModel& info = *stored->info;
  debugPrint(QStringLiteral("[login][stored] signing in with the stored account"));
  QPointer<StoredSignInRetry> self(this);
  services_.repository.login(
      info.email, decipheredOrSelf(info.pwd),
      [self, mine, isLoading](int code, const QString&) {
        if (!self || self->attempt_ != mine) return;
        if (NetError::isTimeout(code)) {
          self->attempt(isLoading);
          return;
        }
        // The request layer has shown why; the next try comes by itself.
        debugPrint(QStringLiteral("[login][stored] failed code=%1; again in %2 s")
                       .arg(code)
                       .arg(kRetryMs / 1000));
        self->timer_.start();
        if (self->failed_) self->failed_();
      },
      [self, mine](const LoginModel& model) {
        if (!self || self->attempt_ != mine) return;
        self->stop();
        self->signedIn_(model);
      },
      isLoading);
}

}  // namespace kiv::ui
