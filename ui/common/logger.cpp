/*
 * Formats a line at once but prints it through a queued call on the application object, or
 * directly while no such object exists.
 */
#include "common/logger.h"

#include <QCoreApplication>
#include <QDebug>

namespace kiv::ui {

QString Logger::formatLine(const QString& text, bool isError) {
  return QStringLiteral("** ") + text + QStringLiteral(". isError: [") +
         (isError ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("]");
}

void Logger::write(const QString& text, bool isError) {
  QString line = formatLine(text, isError);
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    qDebug().noquote() << line;  // no event loop to queue on
    return;
  }
  // The lambda owns the text because write has returned by the time it runs.
  QMetaObject::invokeMethod(
      app, [line = std::move(line)] { qDebug().noquote() << line; }, Qt::QueuedConnection);
}

}  // namespace kiv::ui
