/*
 * Builds a fixed-height bar with a tab at the left and a button at the right, and forwards their
 * clicks to the navigation and dialogs parts. It keeps no state of its own beyond the two buttons;
 * their texts are set in one place, which runs at the end of construction and again on a language
 * change.
 */
#include "pages/home/new_version_view/staticProxy_widget/staticIPs_type_widget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/navigation_part.h"
#include "widget/bindings.h"

namespace kiv::ui {

StaticIPsTypeWidget::StaticIPsTypeWidget(NavigationPart& navigation, DialogsPart& dialogs,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("StaticIPsTypeWidget"));
  // A plain QWidget subclass does not paint a style sheet background unless this attribute is set.
  setAttribute(Qt::WA_StyledBackground, true);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);

  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  tab_ = new QPushButton(this);
  tab_->setObjectName(QStringLiteral("StaticProxyListTab"));
  setStyleFlag(tab_, "selected", true);
  // The part is captured by reference and must outlive this widget; the connection itself ends
  // with the widget.
  connect(tab_, &QPushButton::clicked, this,
          [&navigation] { navigation.apiProxyTopNavigationClick(); });
  auto* mark = new QFrame(this);
  mark->setObjectName(QStringLiteral("TabMark"));
  mark->setFixedSize(24, 3);
  setStyleFlag(mark, "selected", true);
  column->addWidget(tab_, 0, Qt::AlignHCenter);
  column->addWidget(mark, 0, Qt::AlignHCenter);
  // Takes the spare height below the mark, so the tab and its mark stay together at the top.
  column->addStretch(1);
  row->addLayout(column);
  row->addStretch(1);

  portForwardButton_ = new QPushButton(this);
  portForwardButton_->setObjectName(QStringLiteral("StaticPortForwardButton"));
  portForwardButton_->setCursor(Qt::PointingHandCursor);
  portForwardButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(portForwardButton_, &QPushButton::clicked, this,
          [&dialogs] { dialogs.openPortForwardList(); });
  row->addWidget(portForwardButton_);
  retranslate();
}

void StaticIPsTypeWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void StaticIPsTypeWidget::retranslate() {
  tab_->setText(trKey("Static Proxy List"));
  portForwardButton_->setText(trKey("Port Forward List"));
}

}  // namespace kiv::ui
