#include "widget/home_search_cell.h"

#include <QLocale>
#include <QPainter>

#include "utils/public_methods.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

constexpr int kLeftGap = 10;
constexpr int kGap = 6;
constexpr int kCountryCodeWidth = 36;
constexpr int kStateCodeWidth = 200;

// The English name the platform's country list gives the code; empty for a
// code it does not know.
QString englishCountryName(const QString& code) {
  const QLocale::Territory territory = QLocale::codeToTerritory(code);
  if (territory == QLocale::AnyTerritory) return {};
  return QLocale::territoryToString(territory);
}

// Regional-indicator flags need an emoji font; without one they would show
// as empty boxes, so the row leaves them out.
bool fontDraws(const QFontMetrics& metrics, const QString& text) {
  for (const uint codePoint : text.toUcs4()) {
    if (!metrics.inFontUcs4(codePoint)) return false;
  }
  return true;
}

// Cut after any character that fits, never wrapped.
void drawText(QPainter* painter, const QRect& rect, const QString& text) {
  const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
  painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

SearchRow searchRowOf(const CountryModel& country) {
  return {.flag = GetCountryFlagWithStirng(country.code),
          .label = QStringLiteral("[%1]").arg(country.code),
          .name = englishCountryName(country.code),
          .labelWidth = kCountryCodeWidth};
}
SearchRow searchRowOf(const StateModel& state) {
  return {.label = state.code, .labelWidth = kStateCodeWidth};
}
SearchRow searchRowOf(const CityModel& city) { return {.label = city.code}; }
SearchRow searchRowOf(const IspModel& isp) { return {.label = isp.name}; }
SearchRow searchRowOf(const PostalModel& postal) { return {.label = postal.name}; }
SearchRow searchRowOf(const SettingLanguageModel& language) { return {.label = language.name}; }

HomeSearchCell::HomeSearchCell(const QProperty<bool>& isDark, QObject* parent)
    : QStyledItemDelegate(parent), isDark_(isDark) {}

QSize HomeSearchCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

void HomeSearchCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  const bool dark = isDark_.value();
  const bool hovered = option.state & QStyle::State_MouseOver;
  painter->save();
  if (hovered) painter->fillRect(option.rect, themeColor(ThemeColor::RowHover, dark));
  // Dark rows brighten under the pointer; light rows keep their text.
  const ThemeColor text = dark && !hovered ? ThemeColor::TextSecondary : ThemeColor::TextPrimary;
  painter->setPen(themeColor(text, dark));
  painter->setFont(option.font);

  QRect rest = option.rect.adjusted(kLeftGap, 0, -kGap, 0);
  const QString flag = index.data(kSearchFlagRole).toString();
  if (!flag.isEmpty() && fontDraws(painter->fontMetrics(), flag)) {
    const int width = painter->fontMetrics().horizontalAdvance(flag);
    drawText(painter, rest.adjusted(0, 0, width - rest.width(), 0), flag);
    rest.setLeft(rest.left() + width + kGap);
  }
  const int labelWidth = index.data(kSearchLabelWidthRole).toInt();
  QRect label = rest;
  if (labelWidth > 0) label.setWidth(qMin(labelWidth, rest.width()));
  drawText(painter, label, index.data(Qt::DisplayRole).toString());
  const QString name = index.data(kSearchNameRole).toString();
  if (!name.isEmpty()) drawText(painter, rest.adjusted(label.width() + kGap, 0, 0, 0), name);
  painter->restore();
}

}  // namespace kiv::ui
