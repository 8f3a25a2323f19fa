#include "lang/text_tables.h"

#include "lang/tables/text_rows.h"

#include <QUrl>

#include <kiv/build_settings.h>

namespace kiv::ui {
namespace {

// "https://www.example.com/" shows as "www.example.com".
QString withoutScheme(const QString& address) {
  const QString shown =
      QUrl(address).adjusted(QUrl::RemoveScheme | QUrl::StripTrailingSlash).toString();
  return shown.startsWith(QLatin1String("//")) ? shown.mid(2) : shown;
}

TextTable makeTable(const char* name, std::span<const tables::TextRow> rows) {
  TextTable table{QString::fromLatin1(name), {}};
  table.texts.reserve(static_cast<qsizetype>(rows.size()) + 1);
  for (const auto& row : rows) {
    table.texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text));
  }
  // The address is not a text of any language, so it is added here rather
  // than written into every table's rows. It is shown without its scheme:
  // the left column is narrow, and a reader needs only the host.
  const auto website = QString::fromUtf8(build::kWebsiteUrl);
  table.texts.insert(website, withoutScheme(website));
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
