#pragma once

#include <QProperty>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace kiv::ui {

class IspProxyFavoriteListView;
class IspProxyBottomWidget;
class IspProxyListTypeWidget;
class IspProxyListWidget;
class IspProxyTodayListWidget;

// What the rotating-IP pane shows under its top bar: the tab bar, the view
// of the selected tab, and the bottom bar. The line, today and favourite
// tabs begin with their filter bar.
class IspProxyPane : public QWidget {
  Q_OBJECT
 public:
  using FilterBarMaker = std::function<QWidget*(QWidget* tab)>;
  struct Views {
    IspProxyListTypeWidget* tabBar;
    IspProxyListWidget* lineList;
    IspProxyTodayListWidget* todayList;
    IspProxyFavoriteListView* favoriteList;
    QWidget* autoProxy;
    QWidget* apiProxy;
    IspProxyBottomWidget* bottomBar;
    // Makes the filter bar of a list tab inside that tab: its drop-downs
    // open within the tab, over the list.
    FilterBarMaker filterBar;
  };

  // `tabIndex`: the selected tab (1..5), whose view shows between the bars.
  IspProxyPane(Views views, const QProperty<int>& tabIndex, QWidget* parent = nullptr);

  IspProxyListTypeWidget* tabBar() const { return tabBar_; }
  QStackedWidget* tabViews() const { return tabViews_; }
  IspProxyListWidget* lineList() const { return lineList_; }
  IspProxyTodayListWidget* todayList() const { return todayList_; }
  IspProxyFavoriteListView* favoriteList() const { return favoriteList_; }
  IspProxyBottomWidget* bottomBar() const { return bottomBar_; }

 private:
  // A list tab: its filter bar's place, a blank strip, then the list.
  QWidget* listTab(const QString& name, QWidget* list, const FilterBarMaker& filterBar);
  QWidget* place(const QString& name);

  IspProxyListTypeWidget* tabBar_ = nullptr;
  QStackedWidget* tabViews_ = nullptr;
  IspProxyListWidget* lineList_ = nullptr;
  IspProxyTodayListWidget* todayList_ = nullptr;
  IspProxyFavoriteListView* favoriteList_ = nullptr;
  IspProxyBottomWidget* bottomBar_ = nullptr;
};

}  // namespace kiv::ui
