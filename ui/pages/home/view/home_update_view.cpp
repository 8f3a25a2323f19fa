/*
 * Builds the update offer with its release notes and passes the user's choice on. The three
 * builder methods create the widgets and fill the member pointers, so they have to run before the
 * constructor sets icons, colours and texts. The notes come from updateModel() and are set again
 * when it changes. Links go to ProviderPagesPart and the buttons to ProviderDataPart; nothing here
 * hides the overlay on a click.
 */
#include "pages/home/view/home_update_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "widget/bindings.h"
#include "widget/html_view.h"
#include "widget/theme_icons.h"
#include "widget/theme_palette.h"
#include "widget/theme_style_sheet.h"

namespace kiv::ui {
namespace {

constexpr int kTitleBarHeight = 40;
constexpr int kLogoSize = 64;
// Minimum sizes. In the 500 wide panel the side margins leave 460, and the two buttons with their
// gap take 146 + 12 + 162 = 320, so 140 remains for longer translations.
constexpr QSize kLaterButton{146, 34};
constexpr QSize kUpdateButton{162, 34};
// The release notes' lines, 1.5 times the font's height apart.
constexpr int kNotesLineHeight = 150;

// The name is read as Latin-1 and becomes the object name, by which style sheets and lookups can
// find the button.
QPushButton* button(QWidget* parent, const char* name, QSize least) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setCursor(Qt::PointingHandCursor);
  // At least the usual size; longer translations widen it.
  button->setMinimumSize(least);
  return button;
}

}  // namespace

HomeUpdateView::HomeUpdateView(ProviderDataPart& providerData, ProviderPagesPart& pages,
                               ImageCache& images, QWidget* parent)
    : DimmedOverlay(QStringLiteral("HomeUpdateView"), kPanelSize, parent),
      providerData_(providerData),
      pages_(pages),
      images_(images) {
  auto* layout = new QVBoxLayout(panel());
  layout->setContentsMargins(0, 0, 0, 16);
  layout->setSpacing(0);
  layout->addWidget(titleBar());
  layout->addWidget(body(), 1);
  layout->addLayout(buttonRow());

  // The dialog looks the same in both themes: it keeps the light one
  // whatever the window shows.
  setStyleSheet(themeStyleSheet(false));
  closeButton_->setIcon(themeIcon(QStringLiteral("close"), false));
  logo_->setPixmap(
      themeIcon(QStringLiteral("update"), false, ThemeColor::Accent).pixmap(kLogoSize, kLogoSize));
  notes_->setLinkColor(themeColor(ThemeColor::Accent, false));
  // An update without a description clears the notes, so text from an earlier model cannot remain.
  bindCall(
      notes_,
      [this] { notes_->setHtml(providerData_.updateModel().value().desc.value_or(QString())); },
      providerData_.updateModel());
  retranslate();
}

// Fills title_ and closeButton_, but leaves the title's text to retranslate() and the icon to the
// constructor.
QWidget* HomeUpdateView::titleBar() {
  auto* bar = new QWidget(panel());
  bar->setObjectName(QStringLiteral("UpdateTitleBar"));
  bar->setAttribute(Qt::WA_StyledBackground, true);
  bar->setFixedHeight(kTitleBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 10, 0);
  title_ = new QLabel(bar);
  title_->setObjectName(QStringLiteral("UpdateTitle"));
  row->addWidget(title_, 1);
  closeButton_ = new QToolButton(bar);
  closeButton_->setObjectName(QStringLiteral("CloseButton"));
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setIconSize({16, 16});
  // Same call as "Remind me later": the provider part decides whether the offer really goes away.
  connect(closeButton_, &QToolButton::clicked, this, [this] { providerData_.dismissUpdate(); });
  row->addWidget(closeButton_);
  return bar;
}

// The logo at the left; the heading and the scrolling notes at the right.
QWidget* HomeUpdateView::body() {
  // The panel's 240 height less the title bar (40), the button row (34) and the bottom margin (16)
  // leaves 150 here. After this row's own margins of 14 and 10, the heading, the gap and the notes
  // share 126.
  auto* body = new QWidget(panel());
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(20, 14, 20, 10);
  row->setSpacing(16);
  logo_ = new QLabel(body);
  logo_->setObjectName(QStringLiteral("UpdateLogo"));
  logo_->setFixedSize(kLogoSize, kLogoSize);
  row->addWidget(logo_, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout();
  column->setSpacing(6);
  heading_ = new QLabel(body);
  heading_->setObjectName(QStringLiteral("UpdateHeading"));
  column->addWidget(heading_);
  notes_ = new HtmlView(images_, body);
  notes_->setObjectName(QStringLiteral("UpdateNotes"));
  notes_->setLineHeight(kNotesLineHeight);
  // Links are handed out as text to jumpBrowser() instead of being followed inside the notes.
  connect(notes_, &HtmlView::linkTapped, this,
          [this](const QUrl& url) { pages_.jumpBrowser(url.toString()); });
  // The stretch gives the notes all the height the heading does not use.
  column->addWidget(notes_, 1);
  row->addLayout(column, 1);
  return body;
}

// The leading stretch pushes both buttons to the right. They belong to the panel, while the bare
// layout gets its parent when the constructor adds it.
QLayout* HomeUpdateView::buttonRow() {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(12);
  row->addStretch(1);
  laterButton_ = button(panel(), "LaterButton", kLaterButton);
  connect(laterButton_, &QPushButton::clicked, this, [this] { providerData_.dismissUpdate(); });
  row->addWidget(laterButton_);
  updateButton_ = button(panel(), "UpdateButton", kUpdateButton);
  setStyleFlag(updateButton_, "primary", true);
  connect(updateButton_, &QPushButton::clicked, this, [this] { providerData_.acceptUpdate(); });
  row->addWidget(updateButton_);
  return row;
}

void HomeUpdateView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  DimmedOverlay::changeEvent(event);
}

// The notes are left out because their text comes from the provider and not from the translations.
// All four widgets must exist by the first call, at the end of the constructor.
void HomeUpdateView::retranslate() {
  title_->setText(trKey("Update"));
  heading_->setText(trKey("Time to update"));
  laterButton_->setText(trKey("Remind me later"));
  updateButton_->setText(trKey("Update and restart"));
}

}  // namespace kiv::ui
