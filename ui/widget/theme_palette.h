#pragma once

#include <QColor>
#include <QLatin1StringView>

#include <optional>
#include <span>

namespace kiv::ui {

// The named colours of the user interface. Every screen exists in a light and
// a dark variant, chosen by the controller's `isDark`; views take their
// colours from here (through the style sheet or themeColor), never their own.
enum class ThemeColor {
  Window,
  Panel,
  Card,
  TextPrimary,
  TextSecondary,
  TextDisabled,
  Accent,
  AccentHover,
  AccentPressed,
  OnAccent,
  Border,
  InputBackground,
  InputFocusBorder,
  Success,
  Info,
  Warning,
  Error,
  TableHeader,
  // Every other row of a list, beside Card.
  RowAlternate,
  RowHover,
  RowSelected,
  // The dim layer under a dialog: black at 30 %.
  Barrier,
  // The static-IP identity gate's dim layer: black at 60 %.
  GateBarrier,
  ToastBackground,
  ToastForeground,
  // A faint ground of the error colour: offline rows, hints about dead lines.
  ErrorTint,
  // The examples' code box, dark in both variants: its text, the lines
  // that describe a request, and the part of a request to change.
  CodeBackground,
  CodeText,
  CodeNote,
  CodeVarying,
  Count
};

// One colour in both variants. `name` is how the style sheet template
// refers to it (as "@name").
struct ThemeColorRow {
  ThemeColor color;
  QLatin1StringView name;
  QRgb light;
  QRgb dark;
};

// Every colour, in the order of ThemeColor.
std::span<const ThemeColorRow> themeColorTable();

QColor themeColor(ThemeColor color, bool isDark);

// The colour a style sheet placeholder names; none for an unknown name.
std::optional<ThemeColor> themeColorNamed(QStringView name);

}  // namespace kiv::ui
