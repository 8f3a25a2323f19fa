#pragma once

#include <QString>

namespace kiv::ui {

// The application's style sheet in one variant: the template theme.qss of
// the resources with every "@name" replaced by the theme colour of that name
// (see theme_palette.h). The root widget applies it, and again whenever
// `isDark` changes, so every view below restyles at once.
QString themeStyleSheet(bool isDark);

}  // namespace kiv::ui
