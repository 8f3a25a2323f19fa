/*
 * Shows the numbered tabs and the list buttons in one row and keeps that row within the width of
 * the bar. A click on a tab only reports its number to the navigation; the mark moves when
 * selectedTab changes and the binding of bindMarks runs. Changes of language, style, selection or
 * button visibility ask for a new fit through fitRowLater, while a resize fits at once. The badge
 * with the invalid count lies outside the layouts, so it is placed by hand whenever its text or
 * its button's geometry changes.
 */
#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/navigation_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "pages/home/viewmodel/tab_navigation_view_models.h"
#include "widget/bindings.h"
#include "widget/text_lines.h"

namespace kiv::ui {
namespace {

constexpr int kRowMargin = 12;
constexpr int kTabGap = 14;
constexpr int kTightTabGap = 6;
constexpr int kBadgeSize = 16;
// In tab order: tab n takes entry n - 1. A larger kTabCount without a new key here would leave a
// null entry for retranslate to look up.
constexpr const char* kTabKeys[IspProxyListTypeWidget::kTabCount] = {
    "Proxy List", "Today List", "Favorite List", "AutoProxy", "API Proxy"};

}  // namespace

IspProxyListTypeWidget::IspProxyListTypeWidget(const RootPageChrome& chrome, TodayListPart& today,
                                               FavoritesPart& favorites, DialogsPart& dialogs,
                                               NavigationPart& navigation,
                                               IspProxyTopNavigationViewModel& ispTabs,
                                               QWidget* parent)
    : QWidget(parent),
      chrome_(chrome),
      today_(today),
      favorites_(favorites),
      dialogs_(dialogs),
      navigation_(navigation),
      ispTabs_(ispTabs) {
  setObjectName(QStringLiteral("IspProxyListTypeWidget"));
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row_ = row;
  row->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
  row->setSpacing(kTabGap);
  // makeTab appends to tabs_ and bars_, so building in rising order is what makes index number - 1
  // hold for the accessors and the marks.
  for (int number = 1; number <= kTabCount; ++number) row->addWidget(makeTab(number));
  row->addStretch(1);

  unfavoriteAllButton_ = new QPushButton(this);
  unfavoriteAllButton_->setObjectName(QStringLiteral("UnfavoriteAllButton"));
  unfavoriteAllButton_->setCursor(Qt::PointingHandCursor);
  connect(unfavoriteAllButton_, &QPushButton::clicked, this,
          [this] { favorites_.unfavoriteAllOffline(); });
  // The fit is put off for construction too: fitRow uses buttons and a layout that do not exist
  // yet at this point, and the timer fires only once control is back in the event loop.
  bindCall(
      unfavoriteAllButton_,
      [this] {
        unfavoriteAllButton_->setVisible(chrome_.isFavoriteTab().value());
        // After the selected tab's bolder title has taken its width.
        fitRowLater();
      },
      chrome_.isFavoriteTab());

  invalidButton_ = new QPushButton(this);
  invalidButton_->setObjectName(QStringLiteral("InvalidButton"));
  invalidButton_->setCursor(Qt::PointingHandCursor);
  connect(invalidButton_, &QPushButton::clicked, this, [this] { today_.openInvalidList(); });
  bindStyleFlag(invalidButton_, "alert", today_.hasInvalidLines());
  // The layout moves this button without telling the bar's badge, so its move and resize events
  // are watched in eventFilter.
  invalidButton_->installEventFilter(this);
  auto* buttons = new QHBoxLayout();
  buttons_ = buttons;
  buttons->setSpacing(8);
  buttons->addWidget(unfavoriteAllButton_);
  buttons->addWidget(invalidButton_);

  portForwardButton_ = new QPushButton(this);
  portForwardButton_->setObjectName(QStringLiteral("PortForwardButton"));
  portForwardButton_->setCursor(Qt::PointingHandCursor);
  connect(portForwardButton_, &QPushButton::clicked, this,
          [this] { dialogs_.openPortForwardList(); });
  buttons->addWidget(portForwardButton_);
  row->addLayout(buttons);
  // The buttons keep their whole texts; the free space gives way first.
  for (QPushButton* button : {unfavoriteAllButton_, invalidButton_, portForwardButton_}) {
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  // A child of the bar, not of the button, so it may stand over the corner.
  invalidBadge_ = new QLabel(this);
  invalidBadge_->setObjectName(QStringLiteral("InvalidBadge"));
  invalidBadge_->setAlignment(Qt::AlignCenter);
  // The badge covers a corner of the button; letting the mouse through keeps that corner
  // clickable.
  invalidBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  bindVisible(invalidBadge_, today_.hasInvalidLines());
  // The badge's width depends on the number of digits, so a new text also needs a new placement.
  bindCall(
      invalidBadge_,
      [this] {
        invalidBadge_->setText(today_.invalidCountText().value());
        placeBadge();
      },
      today_.invalidCountText());

  // Both calls rely on complete members: bindMarks indexes all tabs and bars, and retranslate ends
  // in fitRow, which touches the three buttons and both layouts.
  bindMarks();
  retranslate();
}

QWidget* IspProxyListTypeWidget::makeTab(int number) {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(4);
  auto* label = new QPushButton(column);
  label->setObjectName(QStringLiteral("TabLabel"));
  label->setCursor(Qt::PointingHandCursor);
  // The number is captured by value, since the caller's loop variable is gone by the time of a
  // click. The theme is read at the click, not when the tab is built.
  connect(label, &QPushButton::clicked, this, [this, number] {
    navigation_.ispProxyTopNavigationClick(number, chrome_.isDark().value());
  });
  auto* bar = new QFrame(column);
  bar->setObjectName(QStringLiteral("TabMark"));
  bar->setFixedSize(24, 3);
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addWidget(bar, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  tabs_.append(label);
  bars_.append(bar);
  return column;
}

void IspProxyListTypeWidget::bindMarks() {
  bindCall(
      this,
      [this] {
        // Tabs count from 1 and the lists from 0: a selected value of 3 marks index 2 and clears
        // the others. A value outside 1 to 5 leaves no tab marked.
        const int selected = ispTabs_.selectedTab.value();
        for (int i = 0; i < kTabCount; ++i) {
          setStyleFlag(tabs_[i], "selected", i + 1 == selected);
          setStyleFlag(bars_[i], "selected", i + 1 == selected);
        }
        fitRowLater();
      },
      ispTabs_.selectedTab);
}

void IspProxyListTypeWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
  // Asked for after the base class has handled the event, because a new style can change fonts and
  // so the widths of the texts.
  if (event->type() == QEvent::StyleChange) fitRowLater();
}

void IspProxyListTypeWidget::fitRowLater() {
  // Several requests within one turn of the event loop lead to a single fit. The flag is cleared
  // before fitRow runs, so a request made during the fit is queued again and not lost. With the
  // bar as its context, the timer's call is dropped if the bar is destroyed first.
  if (fitPending_) return;
  fitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    fitPending_ = false;
    fitRow();
  });
}

void IspProxyListTypeWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitRow();
}

// From the roomiest row to the narrowest: the gaps between the tabs close
// up, then the buttons take two lines, "Unfavorite All Offline IP" first.
// Every text always shows whole.
void IspProxyListTypeWidget::fitRow() {
  // The order is the order in which the buttons give way, so "Invalid S5" is the last to be split.
  // Each fit starts again from one-line texts and wide gaps; without that reset a bar that grows
  // would stay in its narrow form.
  const std::pair<QPushButton*, const char*> buttons[] = {
      {unfavoriteAllButton_, "Unfavorite All Offline IP"},
      {portForwardButton_, "Port Forward List"},
      {invalidButton_, "Invalid S5"}};
  for (const auto& [button, key] : buttons) button->setText(trKey(key));
  row_->setSpacing(kTabGap);
  row_->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
  const auto tooWide = [this] {
    // The buttons' own row keeps its measure until told, even when a
    // button's text changes.
    buttons_->invalidate();
    // A layout caches its size hint, so without invalidating, the check after a text change would
    // compare the old width.
    row_->invalidate();
    return row_->sizeHint().width() > width();
  };
  if (!tooWide()) return;
  // The four gaps between the tabs save 4 * 8 = 32 pixels and the two margins 2 * 6 = 12, so this
  // step gains at least 44 before a text is split.
  row_->setSpacing(kTightTabGap);
  row_->setContentsMargins(kTightTabGap, 0, kTightTabGap, 0);
  for (const auto& [button, key] : buttons) {
    // Measured again before each split, so no more buttons are split than needed. A hidden button
    // takes no room in the layout; splitting it gains nothing and the loop goes on to the next.
    if (!tooWide()) return;
    button->setText(narrowestTwoLines(trKey(key), button->fontMetrics()).join(QLatin1Char('\n')));
  }
}

bool IspProxyListTypeWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == invalidButton_ &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    placeBadge();
  }
  // The event is watched, not consumed: the base returns false, so the button still handles its
  // own move or resize.
  return QWidget::eventFilter(watched, event);
}

void IspProxyListTypeWidget::retranslate() {
  for (int i = 0; i < kTabCount; ++i) tabs_[i]->setText(trKey(kTabKeys[i]));
  // The buttons' texts come with the fitting (one line or two), which runs
  // again once the tabs' columns have learnt their new widths from their
  // layouts.
  fitRow();
  fitRowLater();
}

void IspProxyListTypeWidget::placeBadge() {
  // A short count gets a square of 16 by 16, and a longer one widens the badge but keeps its
  // height.
  const int width = std::max(kBadgeSize, invalidBadge_->sizeHint().width());
  const QRect button = invalidButton_->geometry();
  // Centres the badge on the button's right edge and lets it stand 6 pixels above the top. With
  // the edge at 300, the top at 10 and a width of 16, it starts at x = 292 and y = 4.
  invalidBadge_->setGeometry(button.right() - width / 2, button.top() - kBadgeSize / 2 + 2, width,
                             kBadgeSize);
  // Keeps the badge above its siblings in the stacking order, the button it overlaps among them.
  invalidBadge_->raise();
}

}  // namespace kiv::ui
