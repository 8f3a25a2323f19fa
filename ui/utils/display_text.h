#pragma once

#include <QString>
#include <QVariant>

namespace kiv::ui {

// A provider's text as the screens draw it: without the characters that
// change the direction of the text around them (U+202A to U+202E and U+2066
// to U+2069), so that "evil" U+202E "exe.txt" cannot be drawn as
// "evil" "txt.exe". Only what is drawn changes: records, stored lists and
// what goes to the engine and the provider keep the provider's text.
QString displayText(const QString& text);
// The same for a model's value: a text loses those characters, any other
// value stays as it is.
QVariant displayValue(const QVariant& value);

}  // namespace kiv::ui
