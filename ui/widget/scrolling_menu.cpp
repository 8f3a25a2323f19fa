#include "widget/scrolling_menu.h"

#include <QActionEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>

namespace kiv::ui {

ScrollingMenu::ScrollingMenu(const QString& title, int maxHeight, QWidget* parent)
    : QMenu(title, parent), rows_(new QListWidget) {
  setMaximumHeight(maxHeight);
  // Named before it joins the menu: the theme's rules for its scroll bar
  // are picked when the bar is first styled.
  rows_->setObjectName(QStringLiteral("ScrollingMenuRows"));
  rows_->setParent(this);
  rows_->setFrameShape(QFrame::NoFrame);
  rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_->setUniformItemSizes(true);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The pointer and the keys move one mark, as in a menu.
  rows_->setMouseTracking(true);
  connect(rows_, &QListWidget::itemEntered, rows_,
          [this](QListWidgetItem* item) { rows_->setCurrentItem(item); });
  connect(rows_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { choose(rows_->row(item)); });
  rows_->installEventFilter(this);
}

QMargins ScrollingMenu::frame() const {
  QStyleOption option;
  option.initFrom(this);
  const int panel = style()->pixelMetric(QStyle::PM_MenuPanelWidth, &option, this);
  const int across = panel + style()->pixelMetric(QStyle::PM_MenuHMargin, &option, this);
  const int down = panel + style()->pixelMetric(QStyle::PM_MenuVMargin, &option, this);
  return {across, down, across, down};
}

QSize ScrollingMenu::sizeHint() const {
  ensurePolished();
  rows_->ensurePolished();
  const QMargins margins = frame();
  const int count = rows_->count();
  const int rowsHeight = count == 0 ? 0 : count * rows_->sizeHintForRow(0);
  const int height = std::min(maximumHeight(), rowsHeight + margins.top() + margins.bottom());
  int width = rows_->sizeHintForColumn(0) + margins.left() + margins.right();
  if (rowsHeight + margins.top() + margins.bottom() > height) {
    width += rows_->verticalScrollBar()->sizeHint().width();
  }
  return {std::max(width, minimumWidth()), height};
}

void ScrollingMenu::actionEvent(QActionEvent* event) {
  QMenu::actionEvent(event);
  QAction* action = event->action();
  switch (event->type()) {
    case QEvent::ActionAdded: {
      const int row = int(actions().indexOf(action));
      entries_.insert(row, action);
      rows_->insertItem(row, action->text());
      // The rows draw the entry; the menu itself draws none.
      action->setVisible(false);
      break;
    }
    case QEvent::ActionChanged:
      if (const int row = int(entries_.indexOf(action)); row >= 0) {
        rows_->item(row)->setText(action->text());
      }
      break;
    case QEvent::ActionRemoved:
      if (const int row = int(entries_.indexOf(action)); row >= 0) {
        entries_.removeAt(row);
        delete rows_->takeItem(row);
      }
      break;
    default:
      break;
  }
}

void ScrollingMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  // The keys go to the rows from the start, as a menu's own keys would.
  rows_->setFocus(Qt::PopupFocusReason);
}

void ScrollingMenu::resizeEvent(QResizeEvent* event) {
  QMenu::resizeEvent(event);
  rows_->setGeometry(rect().marginsRemoved(frame()));
}

bool ScrollingMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rows_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && rows_->currentRow() >= 0) {
      choose(rows_->currentRow());
      return true;
    }
  }
  // Keys the rows leave (Left, Escape) go on to the menu, which closes.
  return QMenu::eventFilter(watched, event);
}

void ScrollingMenu::choose(int row) {
  QPointer<QAction> action = entries_.value(row);
  QMenu* top = this;
  while (auto* menu = qobject_cast<QMenu*>(top->parentWidget())) top = menu;
  // The action tells this menu and the menus above it, as a chosen entry of
  // a menu does; then the whole chain closes.
  if (action) action->trigger();
  close();
  top->close();
}

}  // namespace kiv::ui
