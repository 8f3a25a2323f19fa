/*
 * Rasterises an SVG source once at each of two scales and collects both pixmaps in a single icon.
 */
#include "widget/svg_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kiv::ui {

QIcon svgIcon(const QByteArray& svg, int size) {
  QSvgRenderer renderer(svg);
  QIcon icon;
  for (const int scale : {1, 2}) {
    QPixmap pixmap(size * scale, size * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    // Set after drawing, so for size 16 the 32-pixel pixmap counts as 16 logical pixels.
    pixmap.setDevicePixelRatio(scale);
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace kiv::ui
