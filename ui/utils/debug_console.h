#pragma once

#include <QString>

#include "model/model_json.h"

// Debug lines of the request layer, the repository and the UDP listener: one
// line each on the debug console, written at once and never translated.
namespace kiv::ui {

void debugPrint(const QString& line);

// A JSON value as a debug line shows it: a text as itself, anything else as
// its compact JSON text; a missing value as "null".
QString debugText(const Json* value);
QString debugText(const Json& value);

// A form as JSON for a debug line, with the password and the session token
// replaced by "***" so that neither ever reaches the console.
QString maskedFormText(const Json& form);

}  // namespace kiv::ui
