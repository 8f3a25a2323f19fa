#pragma once

#include <QColor>
#include <QTextBrowser>
#include <QUrl>

namespace kiv::ui {

class ImageCache;

// Shows the provider's HTML (bulletins, release notes) as a document only:
// no scripts, and nothing is loaded but pictures of http and https
// addresses, through the image cache; local files, style sheets and other
// schemes stay out. A picture that arrives later is laid out then. A tapped
// link is reported and never followed here; the caller decides whether it
// opens.
//
//   auto* notes = new HtmlView(services().images, parent);
//   connect(notes, &HtmlView::linkTapped, [=](const QUrl& url) {
//   c->pages->jumpBrowser(url.toString());
//   }); notes->setHtml(update.desc);
class HtmlView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HtmlView(ImageCache& images, QWidget* parent = nullptr);

  // Lines this much apart, in percent of the font's height (100 for none),
  // and the colour of links, which the widget style sheet cannot reach. Both
  // take effect with the next setHtml.
  void setLineHeight(int percent);
  void setLinkColor(const QColor& colour);

 signals:
  void linkTapped(const QUrl& url);

 private:
  void applyDocumentStyle();

  int lineHeight_ = 100;
  QColor linkColour_;
};

}  // namespace kiv::ui
