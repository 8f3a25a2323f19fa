#include "lang/text_tables.h"

#include "lang/tables/text_rows.h"

#include <kiv/build_settings.h>

namespace kiv::ui {
namespace {

TextTable makeTable(const char* name, std::span<const tables::TextRow> rows) {
  TextTable table{QString::fromLatin1(name), {}};
  table.texts.reserve(static_cast<qsizetype>(rows.size()) + 1);
  for (const auto& row : rows) {
    table.texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text));
  }
  // The address is not a text of any language, so it is added here rather
  // than written into every table's rows.
  const auto website = QString::fromUtf8(build::kWebsiteUrl);
  table.texts.insert(website, website);
  return table;
}

}  // namespace

QList<TextTable> builtinTextTables() {
  return {
      makeTable("en", tables::enRows()),
      makeTable("zh_tw", tables::zhTwRows()),
      makeTable("vi", tables::viRows()),
      makeTable("id", tables::idRows()),
  };
}

}  // namespace kiv::ui
