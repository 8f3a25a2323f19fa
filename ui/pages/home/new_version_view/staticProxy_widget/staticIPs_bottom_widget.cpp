/*
 * Builds the bar under the static IP list and keeps its two numbers in step with that list. Each
 * revision of the list runs showCounts(), which counts the whole list anew; the refresh button
 * only asks StaticIpsPart to load, and new numbers arrive through the same signal. The icon
 * follows the theme, the texts the language.
 */
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_bottom_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "lang/tr.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/viewmodel/static_ip_list_cells.h"
#include "utils/clock.h"
#include "widget/bindings.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kBarHeight = 52;

QLabel* label(const char* name, QWidget* parent) {
  auto* text = new QLabel(parent);
  text->setObjectName(QLatin1String(name));
  return text;
}

}  // namespace

StaticIPsBottomWidget::StaticIPsBottomWidget(const RootPageChrome& chrome, StaticIpsPart& staticIps,
                                             const Clock& clock, QWidget* parent)
    : QWidget(parent), chrome_(chrome), staticIps_(staticIps), clock_(clock) {
  setObjectName(QStringLiteral("StaticIPsBottomWidget"));
  // A plain QWidget subclass paints no style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(kBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(6);

  refresh_ = new QPushButton(this);
  refresh_->setObjectName(QStringLiteral("StaticRefreshButton"));
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIconSize({14, 14});
  connect(refresh_, &QPushButton::clicked, this, [this] { staticIps_.loadStaticProxyList(true); });
  row->addWidget(refresh_);
  row->addStretch(1);

  countCaption_ = label("StaticIpCountCaption", this);
  count_ = label("StaticIpCount", this);
  row->addWidget(countCaption_);
  row->addWidget(count_);
  row->addSpacing(32);
  expiringSoonCaption_ = label("ExpiringSoonCaption", this);
  expiringSoon_ = label("ExpiringSoonCount", this);
  row->addWidget(expiringSoonCaption_);
  row->addWidget(expiringSoon_);

  // The signal reports only later changes, so the list as it stands now is counted once by hand.
  showCounts();
  connect(&staticIps_.staticIpList(), &ObservableListBase::revisionChanged, this,
          &StaticIPsBottomWidget::showCounts);
  bindCall(
      refresh_,
      [this] {
        refresh_->setIcon(themeIcon(QStringLiteral("refresh"), chrome_.isDark().value(),
                                    ThemeColor::TextPrimary));
      },
      chrome_.isDark());
  retranslate();
}

void StaticIPsBottomWidget::showCounts() {
  const QList<StaticIPModel>& list = staticIps_.staticIpList().value();
  count_->setText(QString::number(list.size()));
  // The time is read afresh at each count, so the number of IPs about to run out is as of the
  // latest list revision.
  const qint64 now = clock_.unixSeconds();
  expiringSoon_->setText(QString::number(expiringSoonCount(list, now)));
}

void StaticIPsBottomWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Uses the widgets without null checks, so it may run only after the constructor has built them.
void StaticIPsBottomWidget::retranslate() {
  refresh_->setText(trKey("Refresh"));
  countCaption_->setText(trKey("nosrp"));
  expiringSoonCaption_->setText(trKey("Exs"));
}

}  // namespace kiv::ui
