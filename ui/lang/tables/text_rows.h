#pragma once

#include <span>

// The rows of the four built-in text tables, one file per language. Each row
// is the English wording (the key) and the text shown for it, both UTF-8.
namespace kiv::ui::tables {

struct TextRow {
  const char* key;
  const char* text;
};

std::span<const TextRow> enRows();
std::span<const TextRow> zhTwRows();
std::span<const TextRow> viRows();
std::span<const TextRow> idRows();

}  // namespace kiv::ui::tables
