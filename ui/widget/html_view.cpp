#include "widget/html_view.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTextDocument>

#include "common/effects.h"
#include "http/image_cache.h"

namespace kiv::ui {
namespace {

// A document that loads nothing by itself. Qt's own falls back to reading
// local files for any address its view does not answer; this one answers
// web pictures from the image cache and everything else with nothing.
class WebPicturesOnlyDocument : public QTextDocument {
 public:
  WebPicturesOnlyDocument(ImageCache& images, QObject* parent)
      : QTextDocument(parent), images_(images) {}

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource || !isWebAddress(name)) return {};
    // A new text drops the document's pictures; this keeps them.
    if (const auto known = pictures_.constFind(name); known != pictures_.constEnd()) {
      return known->isNull() ? QVariant() : QVariant(*known);
    }
    if (!asked_.contains(name)) {
      asked_.insert(name);
      images_.load(name, [self = QPointer<QTextDocument>(this), this, name](const QImage& image) {
        if (self) arrived(name, image);
      });
    }
    // Laid out without the picture until it arrives.
    return {};
  }

 private:
  void arrived(const QUrl& name, const QImage& image) {
    // A failed picture is kept as a null one, so that no layout asks again.
    pictures_.insert(name, image);
    if (image.isNull()) return;
    addResource(QTextDocument::ImageResource, name, image);
    markContentsDirty(0, characterCount());
  }

  ImageCache& images_;
  QSet<QUrl> asked_;
  QHash<QUrl, QImage> pictures_;
};

}  // namespace

HtmlView::HtmlView(ImageCache& images, QWidget* parent) : QTextBrowser(parent) {
  setDocument(new WebPicturesOnlyDocument(images, this));
  // The text lines up with the labels around the view.
  document()->setDocumentMargin(0);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  connect(this, &QTextBrowser::anchorClicked, this, &HtmlView::linkTapped);
}

void HtmlView::setLineHeight(int percent) {
  lineHeight_ = percent;
  applyDocumentStyle();
}

void HtmlView::setLinkColor(const QColor& colour) {
  linkColour_ = colour;
  applyDocumentStyle();
}

void HtmlView::applyDocumentStyle() {
  QString sheet = QStringLiteral("p, li, div { line-height: %1%; }").arg(lineHeight_);
  if (linkColour_.isValid()) {
    sheet += QStringLiteral(" a { color: %1; }").arg(linkColour_.name(QColor::HexRgb));
  }
  document()->setDefaultStyleSheet(sheet);
}

}  // namespace kiv::ui
