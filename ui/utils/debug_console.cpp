/*
 * Writes debug lines and turns JSON values and forms into the text they show.
 */
#include "utils/debug_console.h"

#include <QDebug>

namespace kiv::ui {
namespace {

// Names are compared whole and without regard to case, so "PWD" matches as well.
bool isSecretField(const std::string& name) {
  const QString lower = QString::fromStdString(name).toLower();
  return lower == QLatin1String("pwd") || lower == QLatin1String("password") ||
         lower == QLatin1String("session-id");
}

}  // namespace

void debugPrint(const QString& line) { qDebug().noquote() << line; }

QString debugText(const Json* value) {
  if (value == nullptr) return QStringLiteral("null");
  return debugText(*value);
}

QString debugText(const Json& value) {
  // JSON text would put a string in quotes and escape it, so strings are taken out directly.
  if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
  return model_json::dump(value);
}

QString maskedFormText(const Json& form) {
  if (!form.is_object()) return model_json::dump(form);
  // Masking works on a copy, so the caller's form keeps its real values.
  Json masked = form;
  for (auto& field : masked.items()) {
    if (isSecretField(field.key())) field.value() = "***";
  }
  return model_json::dump(masked);
}

}  // namespace kiv::ui
