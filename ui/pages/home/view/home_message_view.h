#pragma once

#include <QList>

#include "pages/home/view/dimmed_overlay.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kiv::ui {

class ImageCache;
class ProviderDataPart;
class ProviderPagesPart;
class RootPageChrome;
class HtmlView;
class MessageRow;

// The bulletin dialog ("My Message"): an overlay of the root page over the
// whole window, shown while the root page's showMessageView is true. The
// bulletins are listed at the left, with a dot while unread; the selected
// one's body shows at the right. Each showing asks the provider for the
// bulletins again; the read marks, the selection and the text shown are
// the provider-data part's.
class HomeMessageView : public DimmedOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{680, 445};

  HomeMessageView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                  ProviderPagesPart& pages, ImageCache& images, QWidget* parent = nullptr);

  // Where the root page puts it: over the whole window (the panel centres
  // itself).
  static QRect place(QSize window) { return QRect({0, 0}, window); }

  // The row of each bulletin, top down.
  QList<QWidget*> rows() const;
  HtmlView* detail() const { return detail_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* header();
  QWidget* listColumn();
  // Makes one row per bulletin and fills each from its record.
  void syncRows();
  void retranslate();

  const RootPageChrome& chrome_;
  ProviderDataPart& providerData_;
  ProviderPagesPart& pages_;
  ImageCache& images_;
  QLabel* title_ = nullptr;
  QPushButton* readAllButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QList<MessageRow*> rows_;
  HtmlView* detail_ = nullptr;
};

}  // namespace kiv::ui
