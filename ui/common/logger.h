#pragma once

#include <QString>

namespace kiv::ui {

// The user interface's debug log. A line is printed on a later turn of the
// event loop, not inside write(): lines keep their order but come after the
// code that wrote them.
class Logger {
 public:
  // Queues "** " + text + ". isError: [true|false]" for the debug console.
  static void write(const QString& text, bool isError = false);

  static QString formatLine(const QString& text, bool isError);
};

}  // namespace kiv::ui
