/*
 * Implements a menu whose rows fetch their text and visibility through callbacks. addRow() stores
 * the callbacks next to the button, and relabel() asks them again when the menu shows or the
 * language changes. heightFor() evaluates the same conditions, so the size can be worked out
 * before the menu is shown.
 */
#include "pages/home/view/overlay_menu.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "widget/bindings.h"

namespace kiv::ui {
namespace {

constexpr int kMargin = 4;

}  // namespace

OverlayMenu::OverlayMenu(const QString& objectName, QWidget* parent) : QFrame(parent) {
  setObjectName(objectName);
  setStyleFlag(this, "overlayMenu", true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(0);
}

void OverlayMenu::addRow(const QString& objectName, std::function<QString()> text,
                         std::function<void()> tap, std::function<bool()> shown) {
  auto* button = new QPushButton(this);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setStyleFlag(button, "menuRow", true);
  // The text callback is called at once, so it must be usable already, and this has to come before
  // it is moved into rows_.
  button->setText(text());
  connect(button, &QPushButton::clicked, this, [tap = std::move(tap)] { tap(); });
  layout()->addWidget(button);
  rows_.append({button, std::move(text), std::move(shown)});
  button->setVisible(isShown(rows_.back()));
}

// Counts by condition, not by button visibility, which is false for every row while the menu
// itself is hidden. Three shown rows of 32 give 3 * 32 + 2 * 4 = 104.
int OverlayMenu::heightFor(int rowHeight) const {
  const auto shownRows = std::count_if(rows_.begin(), rows_.end(), &OverlayMenu::isShown);
  return static_cast<int>(shownRows) * rowHeight + 2 * kMargin;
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
  for (const Row& row : rows_) {
    row.button->setText(row.text());
    row.button->setVisible(isShown(row));
  }
}

}  // namespace kiv::ui
