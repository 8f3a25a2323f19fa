#pragma once

#include <QByteArray>

#include "model/model_json.h"

namespace kiv::ui {

// The parameters (a JSON object of texts and numbers) as an
// application/x-www-form-urlencoded body, in their order. Names and values are
// percent-encoded in full, so a "+" of a cipher text arrives as "+" and not
// as a blank. Numbers are written in decimal, a null as the empty text.
QByteArray encodeForm(const Json& parameters);

}  // namespace kiv::ui
