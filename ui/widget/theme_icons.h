#pragma once

#include <QIcon>
#include <QString>

#include "widget/theme_palette.h"

namespace kiv::ui {

// One of our icons, by its file name without ".svg" in the icons folder of
// the resources ("eye", "chevron-down", "google"), for one theme variant.
// The glyphs are drawn in the placeholder colour "currentColor", which
// becomes `tint` of that variant, so one file serves both themes; marks
// drawn in colours of their own keep them. Disabled controls show the glyph
// in the disabled text colour. Sharp at every size: the SVG is drawn at the
// size asked for. A null icon (and a warning) for an unknown name.
QIcon themeIcon(const QString& name, bool isDark, ThemeColor tint = ThemeColor::TextSecondary);

}  // namespace kiv::ui
