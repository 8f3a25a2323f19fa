// The port table of the home controller kept in step with the today lists:
// the automatic release of rows whose line is gone.
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/clock.h"

namespace kiv::ui {

void HomePageController::resetPortForwardList(const QList<TodayListModel>& listed,
                                              std::optional<qint64> keepBoundSince) {
  const QStringList released =
      portBindings->releaseListedRows(listed, {.effectiveTime = effectiveTime,
                                               .now = services_.clock.unixSeconds(),
                                               .keepBoundSince = keepBoundSince});
  for (const QString& port : released) portBindings->freePort(port);
}

}  // namespace kiv::ui
