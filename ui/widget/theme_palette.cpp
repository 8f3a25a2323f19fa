/*
 * Keeps the palette in one compile-time table and looks colours up in it by enum value or by name.
 * The enum value doubles as the row index, so the rows must stand in the order of the enum, which
 * is checked while compiling. A lookup by name yields the enum value, which then gives the colour
 * for either variant.
 */
#include "widget/theme_palette.h"

#include <array>

namespace kiv::ui {
namespace {

using namespace Qt::Literals::StringLiterals;

// Sets the top byte, the alpha, to full: 0xf2f4f7 becomes 0xfff2f4f7.
constexpr QRgb opaque(unsigned rgb) { return 0xff000000u | rgb; }
// Alpha runs from 0 to 255, so 0x4d (77) is about 30 % and black with it is 0x4d000000. `rgb` must
// leave its top byte clear, or it would mix into the alpha.
constexpr QRgb translucent(unsigned rgb, unsigned alpha) { return (alpha << 24) | rgb; }

// Light: white cards on a light grey window. Dark: dark grey cards on a
// near-black window. The accents keep white button text readable (at least
// 4:1) and stay readable as link text on the cards of their variant.
constexpr std::array<ThemeColorRow, static_cast<size_t>(ThemeColor::Count)> kTable{{
    {ThemeColor::Window, "window"_L1, opaque(0xf2f4f7), opaque(0x0f1115)},
    {ThemeColor::Panel, "panel"_L1, opaque(0xfafbfc), opaque(0x171a1f)},
    {ThemeColor::Card, "card"_L1, opaque(0xffffff), opaque(0x1f2329)},
    {ThemeColor::TextPrimary, "textPrimary"_L1, opaque(0x1f2937), opaque(0xe5e7eb)},
    {ThemeColor::TextSecondary, "textSecondary"_L1, opaque(0x6b7280), opaque(0x9ca3af)},
    {ThemeColor::TextDisabled, "textDisabled"_L1, opaque(0xa3a9b3), opaque(0x5f6670)},
    {ThemeColor::Accent, "accent"_L1, opaque(0x2563eb), opaque(0x3578f2)},
    {ThemeColor::AccentHover, "accentHover"_L1, opaque(0x1d4ed8), opaque(0x4a88f5)},
    {ThemeColor::AccentPressed, "accentPressed"_L1, opaque(0x1e40af), opaque(0x2a66da)},
    {ThemeColor::OnAccent, "onAccent"_L1, opaque(0xffffff), opaque(0xffffff)},
    {ThemeColor::Border, "border"_L1, opaque(0xd5d9e0), opaque(0x3a4049)},
    {ThemeColor::InputBackground, "inputBackground"_L1, opaque(0xffffff), opaque(0x16191e)},
    {ThemeColor::InputFocusBorder, "inputFocusBorder"_L1, opaque(0x2563eb), opaque(0x4a88f5)},
    {ThemeColor::Success, "success"_L1, opaque(0x15803d), opaque(0x4ade80)},
    {ThemeColor::Info, "info"_L1, opaque(0x0369a1), opaque(0x38bdf8)},
    {ThemeColor::Warning, "warning"_L1, opaque(0xb45309), opaque(0xfbbf24)},
    {ThemeColor::Error, "error"_L1, opaque(0xdc2626), opaque(0xf87171)},
    {ThemeColor::TableHeader, "tableHeader"_L1, opaque(0xf3f5f8), opaque(0x262b33)},
    {ThemeColor::RowAlternate, "rowAlternate"_L1, opaque(0xf6f7f9), opaque(0x1b1f24)},
    {ThemeColor::RowHover, "rowHover"_L1, opaque(0xf1f5fe), opaque(0x272d37)},
    {ThemeColor::RowSelected, "rowSelected"_L1, opaque(0xdde8fd), opaque(0x1f3a66)},
    // Dialogs dim the window alike in both variants; the static-IP gate
    // dims its list further, as nothing under it may be used.
    {ThemeColor::Barrier, "barrier"_L1, translucent(0x000000, 0x4d), translucent(0x000000, 0x4d)},
    {ThemeColor::GateBarrier, "gateBarrier"_L1, translucent(0x000000, 0x99),
     translucent(0x000000, 0x99)},
    {ThemeColor::ToastBackground, "toastBackground"_L1, translucent(0x111827, 0xe6),
     translucent(0xe5e7eb, 0xf0)},
    {ThemeColor::ToastForeground, "toastForeground"_L1, opaque(0xffffff), opaque(0x111827)},
    {ThemeColor::ErrorTint, "errorTint"_L1, opaque(0xfdeeee), opaque(0x3a2226)},
    {ThemeColor::CodeBackground, "codeBackground"_L1, opaque(0x111827), opaque(0x0b0d11)},
    {ThemeColor::CodeText, "codeText"_L1, opaque(0xf3f4f6), opaque(0xe5e7eb)},
    {ThemeColor::CodeNote, "codeNote"_L1, opaque(0x7cb0ff), opaque(0x7cb0ff)},
    {ThemeColor::CodeVarying, "codeVarying"_L1, opaque(0xf5c542), opaque(0xf5c542)},
}};

// Compares each row's colour with its index. The array's size comes from Count, so a new
// enumerator without a row still compiles as a table, but leaves a zeroed last row; its colour
// reads as Window, which is 0, and the check fails. Two swapped rows fail in the same way.
constexpr bool rowsFollowTheEnum() {
  for (size_t i = 0; i < kTable.size(); ++i) {
    if (static_cast<size_t>(kTable[i].color) != i) return false;
  }
  return true;
}
// Without this, a misplaced row would make themeColor return another entry's colour with no error.
static_assert(rowsFollowTheEnum(), "one row per ThemeColor, in its order");

}  // namespace

// The span points into the constant table, so it stays valid for the whole run of the program.
std::span<const ThemeColorRow> themeColorTable() { return kTable; }

// Indexes the table directly, without a range check: `color` must be one of the real colours, not
// Count, which lies one past the last row.
QColor themeColor(ThemeColor color, bool isDark) {
  const ThemeColorRow& row = kTable[static_cast<size_t>(color)];
  // fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb ignores it, and the
  // dim layers would turn opaque.
  return QColor::fromRgba(isDark ? row.dark : row.light);
}

// Searches row by row for an exact, case-sensitive match, without the leading "@": "card" finds
// Card, while "Card" finds nothing.
std::optional<ThemeColor> themeColorNamed(QStringView name) {
  for (const ThemeColorRow& row : kTable) {
    if (name == row.name) return row.color;
  }
  return std::nullopt;
}

}  // namespace kiv::ui
