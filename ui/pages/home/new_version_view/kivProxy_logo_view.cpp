/*
 * Lays out the logo mark and the product name in a strip of fixed size, repaints the mark from the
 * theme flag, and hands a left double click to the window helper.
 */
#include "pages/home/new_version_view/kivProxy_logo_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/icon_label.h"
#include "widget/theme_icons.h"

namespace kiv::ui {

KivProxyLogoView::KivProxyLogoView(const RootPageChrome& chrome, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("LogoView"));
  setFixedSize(kWidth, kHeight);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(22, 0, 10, 0);
  row->setSpacing(10);
  auto* mark = new IconLabel(34, this);
  mark->setObjectName(QStringLiteral("LogoMark"));
  row->addWidget(mark);
  // The name is part of the logo picture, like the mark: never translated.
  auto* name = new QLabel(QStringLiteral("KIV Proxy"), this);
  name->setObjectName(QStringLiteral("LogoName"));
  row->addWidget(name, 1);

  // The callback holds chrome by reference, so chrome has to outlive the mark. Passing
  // chrome.isDark() as the last argument ties the repaint to a theme change.
  bindCall(
      mark,
      [mark, &chrome] {
        mark->setIcon(
            themeIcon(QStringLiteral("logo-mark"), chrome.isDark().value(), ThemeColor::Accent));
      },
      chrome.isDark());
}

void KivProxyLogoView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Other buttons keep the default QWidget handling.
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  windowUtil_.windowMaximize();
}

}  // namespace kiv::ui
