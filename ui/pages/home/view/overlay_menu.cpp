#include "pages/home/view/overlay_menu.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "widget/bindings.h"

namespace kiv::ui {

OverlayMenu::OverlayMenu(const QString& objectName, QWidget* parent) : QFrame(parent) {
  setObjectName(objectName);
  setStyleFlag(this, "overlayMenu", true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);
}

void OverlayMenu::addRow(const QString& objectName, std::function<QString()> text,
                         std::function<void()> tap) {
  auto* button = new QPushButton(this);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setStyleFlag(button, "menuRow", true);
  button->setText(text());
  connect(button, &QPushButton::clicked, this, [tap = std::move(tap)] { tap(); });
  layout()->addWidget(button);
  rows_.append({button, std::move(text)});
}

void OverlayMenu::showEvent(QShowEvent* event) {
  relabel();
  QFrame::showEvent(event);
}

void OverlayMenu::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) relabel();
  QFrame::changeEvent(event);
}

void OverlayMenu::relabel() {
  for (const Row& row : rows_) row.button->setText(row.text());
}

}  // namespace kiv::ui
