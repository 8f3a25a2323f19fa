// Every icon of the resources in both theme variants: it loads, draws
// something, takes the colour of its variant (or keeps its own colours),
// and the set holds what the screens ask for by name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>

#include "support/qstring_printer.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"
#include "widget/ui_resources.h"

namespace kiv::ui {
namespace {

QStringList resourceIconNames() {
  ensureUiResources();
  QStringList names;
  for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
    // Drops only the last suffix: "eye-off.svg" gives "eye-off", the form that themeIcon takes.
    names.append(file.completeBaseName());
  }
  return names;
}

// A file that cannot be opened gives an empty array, which the renderer check in the first test
// then reports as invalid. A resource with a suffix other than .svg ends the same way.
QByteArray iconSource(const QString& name) {
  QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The colours of the fully opaque pixels (antialiased edges left out).
QSet<QRgb> opaqueColours(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
  // ARGB32 holds colours not multiplied by alpha, so pixels compare directly with palette values.
  // The loops use the image's own size, since a pixmap can differ from the requested 24 x 24.
  const QImage image = icon.pixmap(24, 24, mode).toImage().convertToFormat(QImage::Format_ARGB32);
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 255) colours.insert(pixel);
    }
  }
  return colours;
}

// Every colour within rounding (where strokes overlap) of `expected`.
::testing::AssertionResult allNear(const QSet<QRgb>& colours, const QColor& expected) {
  // Without this check an icon that draws nothing would pass, as the loop below would find no
  // wrong colour.
  if (colours.isEmpty()) return ::testing::AssertionFailure() << "nothing drawn";
  for (const QRgb c : colours) {
    // Each channel may differ by at most 2: for an expected red of 100, values from 98 to 102 pass
    // and 103 fails.
    if (qAbs(qRed(c) - expected.red()) > 2 || qAbs(qGreen(c) - expected.green()) > 2 ||
        qAbs(qBlue(c) - expected.blue()) > 2) {
      return ::testing::AssertionFailure()
             << QColor(c).name().toStdString() << " is not " << expected.name().toStdString();
    }
  }
  return ::testing::AssertionSuccess();
}

// Takes its names from the resource folder, so a newly added icon is tested without a change here.
// The ASSERT checks end the whole test at the first broken icon, while the EXPECT checks let the
// remaining icons run.
TEST(ThemeIcons, EveryIconDrawsInTheColourOfEachVariant) {
  const QStringList names = resourceIconNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray source = iconSource(name);
    const QSvgRenderer renderer(source);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 24, 24));

    // The SVG text decides which rule applies: a source that mentions currentColor must come out
    // in the variant's secondary text colour, and one that doesn't must keep its own colours.
    const bool monochrome = source.contains("currentColor");
    QSet<QRgb> drawn[2];
    for (const bool dark : {false, true}) {
      const QIcon icon = themeIcon(name, dark);
      ASSERT_FALSE(icon.isNull());
      // The bool serves as the index, so drawn[0] holds the light variant and drawn[1] the dark
      // one for the comparison after the loop.
      drawn[dark] = opaqueColours(icon);
      EXPECT_FALSE(drawn[dark].isEmpty()) << "nothing drawn, dark=" << dark;
      if (monochrome) {
        EXPECT_TRUE(allNear(drawn[dark], themeColor(ThemeColor::TextSecondary, dark)));
      }
    }
    // A mark in colours of its own looks the same in both variants.
    if (!monochrome) {
      EXPECT_EQ(drawn[false], drawn[true]);
      // Fewer than three opaque colours would suggest that a multicoloured mark had been flattened
      // to a single tint.
      EXPECT_GE(drawn[false].size(), 3);
    }
  }
}

// Covers the two ways to leave the default colour: an explicit tint passed to themeIcon, and the
// disabled mode chosen when the pixmap is drawn. Both are checked in each variant, as the expected
// colour is looked up with the same dark flag.
TEST(ThemeIcons, TintAndDisabledColoursComeFromTheTable) {
  for (const bool dark : {false, true}) {
    EXPECT_TRUE(allNear(opaqueColours(themeIcon("error", dark, ThemeColor::Error)),
                        themeColor(ThemeColor::Error, dark)));
    EXPECT_TRUE(allNear(opaqueColours(themeIcon("trash", dark), QIcon::Disabled),
                        themeColor(ThemeColor::TextDisabled, dark)));
  }
}

// The check runs one way: each listed name must exist, but the resources may hold more. A name
// that a screen starts to use has to be added here by hand to be covered.
TEST(ThemeIcons, TheScreensFindEveryNameTheyUse) {
  const QStringList wanted = {"eye",
                              "eye-off",
                              "close",
                              "search",
                              "refresh",
                              "erase",
                              "chevron-down",
                              "chevron-up",
                              "sort-ascending",
                              "sort-descending",
                              "star",
                              "star-filled",
                              "copy",
                              "check",
                              "info",
                              "warning",
                              "error",
                              "success",
                              "globe",
                              "sun",
                              "moon",
                              "bell",
                              "user",
                              "logout",
                              "gift",
                              "key",
                              "chat",
                              "document",
                              "video",
                              "gear",
                              "rotating-proxy",
                              "static-ip",
                              "api-link",
                              "plug",
                              "trash",
                              "google",
                              "chevron-right",
                              "radio-on",
                              "radio-off",
                              "referral",
                              "partner",
                              "image",
                              "shop",
                              "logo-mark"};
  const QStringList present = resourceIconNames();
  for (const QString& name : wanted) EXPECT_TRUE(present.contains(name)) << name.toStdString();
  // An unknown name must give a null icon, not a substitute, which is what makes the isNull check
  // in the first test meaningful.
  EXPECT_TRUE(themeIcon("no-such-icon", false).isNull());
}

}  // namespace
}  // namespace kiv::ui
