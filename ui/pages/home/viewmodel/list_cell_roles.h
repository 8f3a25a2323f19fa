#pragma once

#include <Qt>

namespace kiv::ui {

// What a list cell asks its delegate to draw beside its text. The cell
// functions of the lists answer these roles; the row delegates draw them.
enum ListCellRole : int {
  // A small bordered button with this text; nothing else in the cell.
  kCellButtonRole = Qt::UserRole + 20,
  // An underlined link with this text.
  kCellLinkRole,
  // The colour of the text, a CellTone.
  kCellToneRole,
  // The shade of the whole row, a RowTone.
  kRowToneRole,
  // A favourite star: true marked, false unmarked.
  kCellStarRole,
  // The today tags, TodayTag bits.
  kCellTagsRole,
  // True: the text shrinks to fit its cell instead of being cut.
  kCellFitRole,
};

enum class CellTone { Plain, Good, Bad };
enum class RowTone { Plain, Offline };

}  // namespace kiv::ui
