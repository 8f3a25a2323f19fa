#pragma once

#include <QList>
#include <QMenu>

class QListWidget;

namespace kiv::ui {

// A submenu of any length that is never taller than `maxHeight`: its
// entries stand in one column of a list that the wheel, the arrow keys and
// its scroll bar move (a plain menu lays a long list out in columns as wide
// as the screen, and scrolls only where its whole length would run off the
// screen). Its actions stay the menu's, in their order, so a choice reports
// as any menu's does; the list only draws them. Qt places a menu by its size
// hint, which here is the menu's real height, so the menu opens beside its
// entry and moves up only as far as the screen needs.
class ScrollingMenu : public QMenu {
  Q_OBJECT
 public:
  ScrollingMenu(const QString& title, int maxHeight, QWidget* parent);

  // The rows as they are drawn, one per action.
  QListWidget* rows() const { return rows_; }
  QSize sizeHint() const override;

 protected:
  void actionEvent(QActionEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The menu's frame and margins around the rows.
  QMargins frame() const;
  // Triggers the entry of that row and closes every menu of the chain.
  void choose(int row);

  QListWidget* rows_;
  // The actions in the rows' order (a removed action has left actions()
  // by the time the menu hears of it).
  QList<QAction*> entries_;
};

}  // namespace kiv::ui
