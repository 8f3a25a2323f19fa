/*
 * Fills the style sheet template with the colours of one theme variant. The template is read from
 * the resources once and kept; each call then copies it piece by piece, putting a colour in place
 * of each placeholder that the palette knows.
 */
#include "widget/theme_style_sheet.h"

#include <QFile>
#include <QRegularExpression>

#include "widget/theme_palette.h"
#include "widget/ui_resources.h"

namespace kiv::ui {
namespace {

QString cssColour(const QColor& colour) {
  // The short hex form has no alpha, so it serves opaque colours only.
  if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

const QString& styleSheetTemplate() {
  // Initialised on the first call, after the resources are registered; both variants share this
  // text.
  static const QString text = [] {
    ensureUiResources();
    QFile file(QStringLiteral(":/theme.qss"));
    if (!file.open(QIODevice::ReadOnly)) qWarning("theme: the style sheet template is missing");
    return QString::fromUtf8(file.readAll());
  }();
  return text;
}

}  // namespace

QString themeStyleSheet(bool isDark) {
  // The match is greedy, so "@accentHover" is looked up whole and not as "@accent" with a rest.
  static const QRegularExpression placeholder(QStringLiteral("@([A-Za-z][A-Za-z0-9]*)"));
  const QString& source = styleSheetTemplate();
  QString filled;
  filled.reserve(source.size() + source.size() / 4);
  qsizetype copied = 0;
  for (const QRegularExpressionMatch& match : placeholder.globalMatch(source)) {
    filled += QStringView(source).mid(copied, match.capturedStart() - copied);
    if (const auto colour = themeColorNamed(match.capturedView(1))) {
      filled += cssColour(themeColor(*colour, isDark));
    } else {
      // Left in place, Qt then rejects the rule: easier to spot than a wrong colour.
      qWarning("theme: unknown colour %s in the style sheet", qPrintable(match.captured(0)));
      filled += match.capturedView(0);
    }
    // `copied` marks where the untouched text resumes: in "color: @card;" the match spans 7 to 12,
    // so "color: " goes out first, then the colour, and ";" follows from 12.
    copied = match.capturedEnd();
  }
  // The text after the last placeholder, or the whole template if it has none.
  filled += QStringView(source).mid(copied);
  return filled;
}

}  // namespace kiv::ui
