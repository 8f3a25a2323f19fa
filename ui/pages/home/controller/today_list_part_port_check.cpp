// The port check of the today list: the engine fetches a page through
// one of its own local ports, which tells whether the line bound there still
// carries traffic. The today rows' Check, the IP return and the batch
// binding's audit use it.
#include <QTimer>

#include "common/effects.h"
#include "common/services.h"
#include "http/engine_control_client.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/today_list_part.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

// A check that has not answered by then counts as failed; a later answer
// still writes its own result.
constexpr int kCheckLimitMs = 10000;

}  // namespace

void TodayListPart::cheakIPisWork(const QString& checkUrl, const QString& port, FailCallback fail,
                                  SuccessCallback success) {
  services_.engine.checkPortStatus(
      checkUrl, port, whileAlive([fail = std::move(fail)](int code, const QString& message) {
        if (fail) fail(code, message);
      }),
      whileAlive([success = std::move(success)](const Json& data) {
        if (success) success(data);
      }));
}

QString TodayListPart::checkAddress() const {
  // An empty address is no address: every check through it would fail and
  // make working lines look dead.
  const QString configured = providerData_.configModel().value().check_ip_url.value_or(QString());
  return configured.trimmed().isEmpty() ? QString::fromUtf8(build::kCheckIpUrl) : configured;
}

void TodayListPart::detectPortWithAutoRebind(const TodayListModel& entry) {
  detectResultText_ = QString();
  isDetecting_ = true;
  const int serial = ++detectSerial_;
  const QString port = entry.BindPort ? *entry.BindPort
                       : entry.port   ? QString::number(*entry.port)
                                      : QString();
  const auto settle = [this](const char* resultKey) {
    detectResultText_ = trKey(resultKey);
    isDetecting_ = false;
  };
  if (port.isEmpty()) {
    settle("Detection failed");
    return;
  }
  debugPrint(QStringLiteral("[PortCheck] start port=%1 serial=%2").arg(port).arg(serial));
  QTimer::singleShot(kCheckLimitMs, this, [this, serial, settle] {
    if (serial == detectSerial_ && isDetecting_.value()) settle("Detection failed");
  });
  cheakIPisWork(
      checkAddress(), port, [settle](int, const QString&) { settle("Detection failed"); },
      [settle](const Json&) { settle("The network proxy is successfully used."); });
}

void TodayListPart::checkTodayEntry(const TodayListModel& entry) {
  isDetecting_ = true;
  hooks_.showPortCheckTip();
  detectPortWithAutoRebind(entry);
}

}  // namespace kiv::ui
