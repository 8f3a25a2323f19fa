/*
 * Shows the partner list as a column of logo rows under a fixed header, inside a scroll area. The
 * constructor builds the frame once, then fills the rows and refills them at each revision of the
 * provider's list. Taps go out through two parts: the close button asks the personal centre part
 * to close the panel, and a row asks the pages part to open the partner at its index. The panel
 * never hides itself; its visibility follows from the state those parts change.
 */
#include "pages/home/view/home_partner_view.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/services.h"
#include "pages/home/controller/personal_center_part.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/network_image.h"
#include "widget/tap_target.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"

namespace kiv::ui {

HomePartnerView::HomePartnerView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                                 ProviderPagesPart& pages, PersonalCenterPart& center,
                                 ImageCache& images, QWidget* parent)
    : QFrame(parent),
      chrome_(chrome),
      providerData_(providerData),
      pages_(pages),
      center_(center),
      images_(images) {
  setObjectName(QStringLiteral("HomePartnerView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("PartnerHeader"));
  header->setFixedHeight(kHeaderHeight);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 0, 14, 0);
  // Shown as written in every language.
  auto* title = new QLabel(QStringLiteral("Partner"), header);
  title->setObjectName(QStringLiteral("PartnerTitle"));
  headerRow->addWidget(title);
  headerRow->addStretch(1);
  closeButton_ = new QToolButton(header);
  closeButton_->setObjectName(QStringLiteral("PartnerCloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({18, 18});
  connect(closeButton_, &QToolButton::clicked, this, [this] { center_.closePartners(); });
  headerRow->addWidget(closeButton_);
  column->addWidget(header);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("PartnerList"));
  // Lets the list take the width of the viewport, so rows need only a fixed height and no sideways
  // scrolling arises.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  list->setObjectName(QStringLiteral("PartnerRows"));
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // This stretch keeps a short list at the top and must stay the last item: rebuildRows clears the
  // layout down to one item and counts on that being the stretch.
  rows_->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  // A soft shadow lifts the panel off the light window; the dark theme has none.
  shadow_ = new QGraphicsDropShadowEffect(this);
  shadow_->setBlurRadius(24);
  // Shifted to the left, since the panel stands at the window's right edge and only its left side
  // borders on other content.
  shadow_->setOffset(-4, 0);
  setGraphicsEffect(shadow_);
  bindCall(
      this,
      [this] {
        const bool dark = chrome_.isDark().value();
        closeButton_->setIcon(themeIcon(QStringLiteral("close"), dark));
        // The light colour is asked for in both themes, because the effect is switched off in the
        // dark one.
        shadow_->setColor(themeColor(ThemeColor::Border, false));
        shadow_->setEnabled(!dark);
      },
      chrome_.isDark());

  // The signal reports only later changes, so partners already loaded need this first fill.
  rebuildRows();
  connect(&providerData_.partnerList(), &ObservableListBase::revisionChanged, this,
          &HomePartnerView::rebuildRows);
}

void HomePartnerView::rebuildRows() {
  // Everything but the closing stretch goes; the list is short.
  while (rows_->count() > 1) delete rows_->takeAt(0)->widget();
  // Read after the old rows are gone; an empty list leaves just the stretch.
  const QList<HomePartnerModel>& partners = providerData_.partnerList().value();
  for (int index = 0; index < partners.size(); ++index) {
    auto* row = new TapTarget(rows_->parentWidget());
    row->setObjectName(QStringLiteral("PartnerRow_%1").arg(index));
    row->setFixedHeight(kRowHeight);
    auto* centre = new QHBoxLayout(row);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* logo = new NetworkImage(images_, row);
    logo->setObjectName(QStringLiteral("PartnerLogo"));
    logo->setFixedSize(kLogoSize);
    // A partner without a picture gets an empty address and still keeps its row, so the row
    // numbers stay equal to the list's indexes.
    logo->setAddress(QUrl(partners.at(index).img.value_or(QString())));
    centre->addWidget(logo, 0, Qt::AlignCenter);
    // The index is copied into the lambda and stays valid because every revision of the list
    // replaces all rows.
    connect(row, &TapTarget::tapped, this, [this, index] { pages_.openPartner(index); });
    // Inserting at the index keeps the provider's order and pushes the stretch down: three
    // partners take places 0 to 2, 360 pixels in all, and the stretch ends at 3.
    rows_->insertWidget(index, row);
  }
}

}  // namespace kiv::ui
