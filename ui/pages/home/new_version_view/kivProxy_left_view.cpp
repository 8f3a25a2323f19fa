/*
 * Builds a fixed-width column from a scrolling part and a foot, and wires its rows to the objects
 * that act on a press. Selection, hover, theme and version reach the widgets through bindings, so
 * a press never redraws a row directly. Caption labels are created empty and recorded with their
 * keys; retranslate() then fills them, at the end of construction and again at each language
 * change. The objects passed in are held by reference and have to outlive the view.
 */
#include "pages/home/new_version_view/kivProxy_left_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/new_version_view/kivProxy_logo_view.h"
#include "pages/home/viewmodel/left_navigation_view_model.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/fit_label.h"
#include "widget/hover_mark.h"
#include "widget/icon_label.h"
#include "widget/row_button.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kIconSide = 18;

}  // namespace

KIVProxyLeftView::KIVProxyLeftView(const RootPageChrome& chrome, ProviderPagesPart& pages,
                                   DialogsPart& dialogs, NavigationPart& navigation,
                                   LeftNavigationViewModel& leftNavigation,
                                   QProperty<QString>& version, QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      pages_(pages),
      dialogs_(dialogs),
      navigation_(navigation),
      leftNavigation_(leftNavigation),
      version_(version) {
  setObjectName(QStringLiteral("LeftView"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The scrolling part has the only stretch, so it takes all the height the foot leaves and is the
  // one to shrink in a short window.
  column->addWidget(buildScrollingPart(), 1);
  column->addWidget(buildBottomPart());
  // Runs after both builders: the caption list is complete only then, and the web site label,
  // which retranslate() uses without a null check, is created with the foot.
  retranslate();
}

QWidget* KIVProxyLeftView::buildScrollingPart() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("LeftScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, and so its rows do too. Without this the content
  // would keep its own size hint and not fill the column.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* content = new QWidget(scroll);
  content->setObjectName(QStringLiteral("LeftScrollContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KivProxyLogoView(chrome_, content), 0, Qt::AlignHCenter);
  column->addSpacing(6);

  // The rows keep clear of the column's edges, so a highlighted one reads as
  // a tab of the column and not as part of the pane beside it.
  auto* rows = new QVBoxLayout();
  rows->setContentsMargins(10, 0, 10, 0);
  rows->setSpacing(4);
  column->addLayout(rows);
  addNavigationItem(rows, LeftNavigationViewModel::IspProxy, QStringLiteral("NavIspProxy"),
                    "rotating-proxy", "Rotating Residential IPs");
  addNavigationItem(rows, LeftNavigationViewModel::StaticIPs, QStringLiteral("NavStaticIPs"),
                    "static-ip", "Static Residential IPs");
  addNavigationItem(rows, LeftNavigationViewModel::Setting, QStringLiteral("NavSetting"), "gear",
                    "Setting");

  rows->addSpacing(22);
  // A plain label rather than a fitted one, but still made through captionLabel() so that the
  // heading is translated with the rows.
  auto* heading = captionLabel(content, "HELP", false);
  heading->setObjectName(QStringLiteral("HelpHeading"));
  heading->setContentsMargins(12, 0, 0, 4);
  rows->addWidget(heading);
  QPushButton* row =
      addHelpRow(rows, QStringLiteral("HelpDocumentation"), "document", "Documentation");
  connect(row, &QPushButton::clicked, &pages_, &ProviderPagesPart::openDocumentation);
  row = addHelpRow(rows, QStringLiteral("HelpVideoTutorial"), "video", "Videotutorial");
  connect(row, &QPushButton::clicked, &pages_, &ProviderPagesPart::openVideoTutorial);
  row = addHelpRow(rows, QStringLiteral("HelpFeedback"), "chat", "Feedback");
  connect(row, &QPushButton::clicked, &dialogs_, &DialogsPart::showNewFeedbackviewAlert);
  // Takes the height left over in a tall window, so the rows stay together at the top instead of
  // spreading out.
  column->addStretch(1);

  // The content is handed over with its layout already set and filled, so the scroll area can size
  // it from the rows.
  scroll->setWidget(content);
  return scroll;
}

// A full-width row; the item of the pane that is shown is highlighted, drawn
// from the selection and the theme together so that a theme switch keeps it.
void KIVProxyLeftView::addNavigationItem(QVBoxLayout* column, int button, const QString& name,
                                         const char* icon, const char* caption) {
  // The icon name is kept by the binding and the caption key by the caption list, both as bare
  // pointers. Callers therefore have to pass strings that live as long as the view, as the
  // literals above do.
  auto* item = new RowButton(this);
  item->setObjectName(name);
  item->setProperty("role", "navItem");
  item->setFixedHeight(kRowHeight);
  item->row()->setContentsMargins(12, 0, 6, 0);
  item->row()->setSpacing(10);
  auto* iconLabel = new IconLabel(kIconSide, item);
  item->row()->addWidget(iconLabel);
  QLabel* label = captionLabel(item, caption, true);
  label->setObjectName(QStringLiteral("NavCaption"));
  item->row()->addWidget(label, 1);
  // The row was created with this view as parent; adding it to the layout moves it under the
  // widget that owns the layout, the scroll content, so it scrolls with the rest.
  column->addWidget(item);

  // A press only asks for the pane. The highlight waits for the selected button to change, so it
  // shows the actual selection even when that changes from elsewhere.
  connect(item, &QPushButton::clicked, &navigation_,
          [this, button] { navigation_.selectPane(button); });
  LeftNavigationViewModel* navigation = &leftNavigation_;
  bindCall(
      item,
      [this, item, iconLabel, label, navigation, button, icon] {
        // One comparison drives the row, the caption and the icon, so they agree. When the
        // selection moves from IspProxy to Setting, each row compares its own number again: the
        // first drops its highlight, the last gains it, and StaticIPs stays plain.
        const bool selected = navigation->selectedButton.value() == button;
        setStyleFlag(item, "selected", selected);
        setStyleFlag(label, "selected", selected);
        iconLabel->setIcon(themeIcon(QString::fromLatin1(icon), chrome_.isDark().value(),
                                     selected ? ThemeColor::Accent : ThemeColor::TextSecondary));
      },
      navigation->selectedButton, chrome_.isDark());
}

// A help row: while the pointer is over it its icon takes the accent and
// its caption full strength.
QPushButton* KIVProxyLeftView::addHelpRow(QVBoxLayout* column, const QString& name,
                                          const char* icon, const char* caption) {
  auto* row = new RowButton(this);
  row->setObjectName(name);
  row->setProperty("role", "helpRow");
  row->setFixedHeight(kRowHeight);
  row->row()->setContentsMargins(12, 0, 6, 0);
  row->row()->setSpacing(10);
  auto* iconLabel = new IconLabel(kIconSide, row);
  row->row()->addWidget(iconLabel);
  QLabel* label = captionLabel(row, caption, true);
  label->setObjectName(QStringLiteral("HelpCaption"));
  row->row()->addWidget(label, 1);
  column->addWidget(row);

  // The binding captures the property by reference, not its value at this moment, so each run
  // reads the current hover state. The property therefore has to live as long as the binding does.
  const QProperty<bool>& hovered = makeHoverMark(row);
  bindCall(
      row,
      [this, iconLabel, label, &hovered, icon] {
        setStyleFlag(label, "hovered", hovered.value());
        iconLabel->setIcon(
            themeIcon(QString::fromLatin1(icon), chrome_.isDark().value(),
                      hovered.value() ? ThemeColor::Accent : ThemeColor::TextSecondary));
      },
      hovered, chrome_.isDark());
  // The row goes back unconnected: each help row has a different target, so the caller attaches
  // the press.
  return row;
}

// The foot stays in place under the scrolling part.
QWidget* KIVProxyLeftView::buildBottomPart() {
  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("LeftBottomPart"));
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(22, 8, 14, 12);
  row->setSpacing(6);

  auto* link = new RowButton(bottom);
  link->setObjectName(QStringLiteral("WebsiteLink"));
  // This label stays out of the caption list, whose keys are plain C strings; its key is converted
  // to a QString, so retranslate() handles it separately.
  websiteText_ = new FitLabel(link);
  websiteText_->setObjectName(QStringLiteral("WebsiteText"));
  link->row()->addWidget(websiteText_);
  connect(link, &QPushButton::clicked, &pages_, &ProviderPagesPart::openWebsite);
  // The link stretches over the width the version leaves, which keeps the version at the right end
  // of the foot.
  row->addWidget(link, 1);

  // The version is shown as it is, never translated.
  auto* version = new QLabel(bottom);
  version->setObjectName(QStringLiteral("VersionLabel"));
  // The prefix is joined on at each change, so the property holds the bare number: "1.2" is shown
  // as "V1.2".
  bindCall(
      version, [this, version] { version->setText(QStringLiteral("V") + version_.value()); },
      version_);
  row->addWidget(version);
  return bottom;
}

QLabel* KIVProxyLeftView::captionLabel(QWidget* parent, const char* key, bool fitted) {
  QLabel* label = fitted ? new FitLabel(parent) : new QLabel(parent);
  // Only the label and its key are recorded; no text is set here. A caption added after
  // construction would stay blank until the next retranslate(). Entries are never removed, so a
  // recorded label must not be deleted while the view can still be retranslated.
  captions_.append({label, key});
  return label;
}

void KIVProxyLeftView::changeEvent(QEvent* event) {
  // The captions are renewed first, and the event then goes on to the base class whatever its
  // type.
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void KIVProxyLeftView::retranslate() {
  // Sets each text afresh from its key, never from the text on show, so repeated language switches
  // do not build on an earlier translation.
  for (const Caption& caption : captions_) caption.label->setText(trKey(caption.key));
  // The address is its own key: a table may show a shorter text for it.
  websiteText_->setText(trKey(QString::fromUtf8(build::kWebsiteUrl)));
}

}  // namespace kiv::ui
