#pragma once

#include <QString>

namespace kiv::ui {

// What the customer is told when the engine refuses a binding: a port it
// could not listen on (its message "listen tcp ADDRESS:PORT: cause") is a
// port in use, in the customer's words; any other message is shown as the
// engine wrote it. The engine's own text is logged either way.
QString engineRefusalText(const QString& port, const QString& engineMessage);

}  // namespace kiv::ui
