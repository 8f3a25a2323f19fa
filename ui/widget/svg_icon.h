#pragma once

#include <QByteArray>
#include <QIcon>

namespace kiv::ui {

// An icon drawn from SVG source, so small glyphs need no image files.
QIcon svgIcon(const QByteArray& svg, int size = 16);

}  // namespace kiv::ui
