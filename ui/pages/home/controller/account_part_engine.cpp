// The start and stop of the local engine for the signed-in account.
#include <QTimer>

#include "common/services.h"
#include "http/engine_control_client.h"
#include "model/decimal_text.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/engine_start_answer.h"
#include "pages/home/controller/pending_engine_stop.h"
#include "plugin/s5_proxy_plugin.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"
#include "utils/socket_udp_utils.h"

namespace kiv::ui {

void AccountPart::startProxy(Done done) {
  if (isProxyStarted_) {
    debugPrint(QStringLiteral("startProxy skipped: proxy already running"));
    if (done) done();
    return;
  }
  // Set before the first wait, so two sign-ins in a row start the engine once.
  isProxyStarted_ = true;
  if (!services_.storage.getIsLogin()) {
    isProxyStarted_ = false;
    hooks_.showLoginPage();
    if (done) done();
    return;
  }
  const AccountSession::Id session = session_.current();
  FistergetIpsNumber([this, session, done = std::move(done)](std::optional<int>) mutable {
    getFlowNumber(false, [this, session, done = std::move(done)](std::optional<int>) {
      // Signed out meanwhile: the next sign-in starts its own engine.
      if (!session_.isCurrent(session)) {
        if (done) done();
        return;
      }
      sendEngineStart(session, done);
    });
  });
}

void AccountPart::sendEngineStart(AccountSession::Id session, Done done) {
  const LoginInfoModel info = storedAccount();
  // An effective time that is not a positive whole number goes as none
  // (0): it must not keep the engine from starting.
  const ProxyStartValues values{
      .effectiveTime = engineEffectiveTime_,
      .innerIp = localAddress_.value(),
      .password = decipheredOrSelf(info.pwd),
      .portNum = readDecimalInteger(services_.storage.getPortNum()).value_or(0),
      .startPort = readDecimalInteger(services_.storage.getBeginPort()).value_or(0),
      .userBalanceIpT = ipBalance_.value().value_or(0),
      .username = info.username,
      .uuid = getUUID(services_.storage, services_.device),
  };
  // The engine listens only on the address it starts with (on every
  // interface when that is empty, and so on loopback too): its calls go
  // there, whatever the local-address menu shows later.
  services_.engine.setHost(values.innerIp.isEmpty() ? QStringLiteral("127.0.0.1") : values.innerIp);
  emit linkOriginChanged();
  // A sign-out's stop still due belongs to the engine before this one.
  engineStop_->sendBeforeStart();
  services_.channel.startProxy(
      values, whileAlive([this, session, done](const EngineStartAnswer& answer) {
        // A start answered after a sign-out belongs to no session: its
        // engine is stopped by the sign-out's stop.
        if (!session_.isCurrent(session)) {
          if (done) done();
          return;
        }
        if (!takeEngineStart(services_, answer)) {
          // Nothing is bound again at a port this program does not serve.
          isProxyStarted_ = false;
          if (done) done();
          return;
        }
        // The stored rows are bound again once the engine had time to
        // listen (while this session lasts).
        QTimer::singleShot(services_.delays.rebindAfterStartMs, this, [this, session] {
          if (session_.isCurrent(session)) emit engineListening();
        });
        services_.udp.waitUDPMsg();
        if (done) done();
      }));
}

void AccountPart::closeProxy() { services_.channel.closeProxy(); }

void AccountPart::useConfiguration(const ConfigModel& config) {
  engineEffectiveTime_ = config.effectiveSeconds().seconds.value_or(0);
}

}  // namespace kiv::ui
