/*
 * Fills the pop-up with a clickable picture and a close button, and passes each click on to the
 * part that owns the action. The popup model supplies the picture's address, while the theme and
 * the hover state decide the placeholder and the close icon. The view never hides itself: both
 * clicks only call a part. The children overlap, so they are placed by hand, once at construction
 * and again on each resize.
 */
#include "pages/home/new_version_view/active_popup_view.h"

#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/services.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/hover_mark.h"
#include "widget/network_image.h"
#include "widget/tap_target.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

ActivePopupView::ActivePopupView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                                 ProviderPagesPart& pages, ImageCache& images, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      providerData_(providerData),
      pages_(pages),
      images_(images) {
  setObjectName(QStringLiteral("ActivePopupView"));
  // A plain QWidget subclass does not draw a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);

  picture_ = new TapTarget(this);
  picture_->setObjectName(QStringLiteral("ActivePopupPicture"));
  picture_->resize(kPictureSize);
  auto* fill = new QVBoxLayout(picture_);
  fill->setContentsMargins(0, 0, 0, 0);
  image_ = new NetworkImage(images, picture_);
  fill->addWidget(image_);
  connect(picture_, &TapTarget::tapped, this, [this] { pages_.openPopupLink(); });

  closeButton_ = new QToolButton(this);
  closeButton_->setObjectName(QStringLiteral("ActivePopupCloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setFixedSize(kCloseSize, kCloseSize);
  closeButton_->setIconSize({16, 16});
  bindHover(closeButton_, closeHovered_);
  connect(closeButton_, &QToolButton::clicked, this, [this] { providerData_.closeActivePopup(); });

  bindCall(
      this,
      [this] {
        // An address that is absent loads nothing: the placeholder stays.
        image_->setAddress(QUrl(providerData_.popupModel().value().img.value_or(QString())));
      },
      providerData_.popupModel());
  // Theme and hover share one binding because the close icon depends on both: its shape comes from
  // the theme set, its colour from the hover state.
  bindCall(
      this,
      [this] {
        const bool dark = chrome_.isDark().value();
        const bool hovered = closeHovered_.value();
        image_->setPlaceholder(themeIcon(QStringLiteral("image"), dark).pixmap(64));
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark,
                                        hovered ? ThemeColor::OnAccent : ThemeColor::TextPrimary));
        setStyleFlag(closeButton_, "hovered", hovered);
      },
      chrome_.isDark(), closeHovered_);
  layOut();
}

void ActivePopupView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

// The picture in the middle; the close button over its right edge.
void ActivePopupView::layOut() {
  // In a view of 1000 by 700 the centre is (499, 349), so the picture's top left lands on (300,
  // 140) and the button goes to (670, 190).
  QRect picture({0, 0}, kPictureSize);
  picture.moveCenter(rect().center());
  picture_->setGeometry(picture);
  // QRect::right() is the last column inside the picture, 699 in that example; the + 1 makes the
  // two right edges meet exactly.
  closeButton_->move(picture.right() + 1 - kCloseSize, picture.top() + kCloseTop);
  // The button lies within the picture's area. If it were underneath, a click meant to close would
  // reach the picture and open the link.
  closeButton_->raise();
}

}  // namespace kiv::ui
