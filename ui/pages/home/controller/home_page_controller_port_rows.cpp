// The port table's free and copy actions of the home controller; each free
// also reloads the today list.
#include <QTimer>

#include "common/effects.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {

void HomePageController::freePortAndRefresh(const QString& port) {
  portBindings->freePort(port);
  // The refresh does not wait for the engine's answer.
  QTimer::singleShot(1, this, [this] { ispProxyBottomViewModel->refreshTodayList(*this, false); });
}

void HomePageController::freeAllPortAndRefresh() {
  portBindings->freeAllPort();
  QTimer::singleShot(1, this, [this] { ispProxyBottomViewModel->refreshTodayList(*this, false); });
}

void HomePageController::copyPort(const QString& port) {
  services_.effects.copyToClipboard(localAddress.value() + QLatin1Char(':') + port);
  services_.effects.showSuccess(trKey("Copy success!"));
}

void HomePageController::copyAll() {
  QString text;
  for (const PortForwardModel& row : portBindings->storedRows()) {
    if (row.isUsed())
      text += localAddress.value() + QLatin1Char(':') + row.port + QLatin1Char('\n');
  }
  services_.effects.copyToClipboard(text);
  services_.effects.showSuccess(trKey("Copy success!"));
}

}  // namespace kiv::ui
