#pragma once

#include <QList>

#include "lang/text_lookup.h"

namespace kiv::ui {

// The user interface's four tables, in this order: "en", "zh_tw", "vi", "id".
// Each also maps the provider's web-site address (a build setting, shown as
// a link label) to itself.
QList<TextTable> builtinTextTables();

}  // namespace kiv::ui
