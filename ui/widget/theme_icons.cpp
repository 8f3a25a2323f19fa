/*
 * Loads a glyph from the resources and wraps it in an icon engine that paints it on demand. The
 * colours are written into the SVG text when the engine is built, so an existing icon keeps them
 * and another theme variant needs another call of themeIcon. Painting, directly or by way of a
 * pixmap, ends in the same method, where the mode picks the renderer.
 */
#include "widget/theme_icons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

#include "widget/ui_resources.h"

namespace kiv::ui {
namespace {

// Draws one SVG source in two colourings: one for every mode but Disabled.
class TintedSvgEngine final : public QIconEngine {
 public:
  TintedSvgEngine(const QByteArray& source, const QColor& normal, const QColor& disabled)
      : normal_(std::make_shared<QSvgRenderer>(tinted(source, normal))),
        disabled_(std::make_shared<QSvgRenderer>(tinted(source, disabled))) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // A square in the middle of the rectangle: the glyphs are square.
    const int side = qMin(rect.width(), rect.height());
    // A 40 x 20 rectangle at the origin gives a 20 x 20 square whose left edge is at x = 10.
    QRect square(0, 0, side, side);
    square.moveCenter(rect.center());
    (mode == QIcon::Disabled ? disabled_ : normal_)->render(painter, square);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap's content is undefined, so it is cleared before the glyph is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, pixmap.rect(), mode, state);
    return pixmap;
  }

  // The copy shares both renderers, so cloning parses no SVG again.
  QIconEngine* clone() const override { return new TintedSvgEngine(*this); }
  QString key() const override { return QStringLiteral("kiv-tinted-svg"); }
  bool isNull() override { return !normal_->isValid(); }

 private:
  // `source` is taken by value, so the replacement leaves the caller's bytes as they were for the
  // second colouring. The colour's alpha is dropped.
  static QByteArray tinted(QByteArray source, const QColor& colour) {
    return source.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
  }

  // Shared between clones: the renderers never change after construction.
  std::shared_ptr<QSvgRenderer> normal_;
  std::shared_ptr<QSvgRenderer> disabled_;
};

}  // namespace

QIcon themeIcon(const QString& name, bool isDark, ThemeColor tint) {
  ensureUiResources();
  QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("theme: no icon named %s", qPrintable(name));
    return {};
  }
  // The icon takes ownership of the engine.
  return QIcon(new TintedSvgEngine(file.readAll(), themeColor(tint, isDark),
                                   themeColor(ThemeColor::TextDisabled, isDark)));
}

}  // namespace kiv::ui
