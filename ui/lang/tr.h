#pragma once

#include <QCoreApplication>
#include <QString>

namespace kiv::ui {

// Looks a visible text up by its English wording in the current language's
// table (through the installed translator); falls back as the tables do.
inline QString trKey(const char* key) { return QCoreApplication::translate("kiv", key); }
inline QString trKey(const QString& key) {
  return QCoreApplication::translate("kiv", key.toUtf8().constData());
}

}  // namespace kiv::ui
