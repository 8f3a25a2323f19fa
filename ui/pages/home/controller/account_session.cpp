#include "pages/home/controller/account_session.h"

#include <QObject>
#include <QTimer>

namespace kiv::ui {

void AccountSession::later(QObject* context, int delayMs, std::function<void()> work) const {
  QTimer::singleShot(delayMs, context, [this, session = current(), work = std::move(work)] {
    if (isCurrent(session)) work();
  });
}

}  // namespace kiv::ui
