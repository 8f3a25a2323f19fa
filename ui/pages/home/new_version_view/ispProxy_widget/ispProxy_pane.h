#pragma once

#include <QWidget>

class QStackedWidget;

namespace kiv::ui {

class HomePageController;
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
  explicit IspProxyPane(HomePageController* controller, QWidget* parent = nullptr);

  IspProxyListTypeWidget* tabBar() const { return tabBar_; }
  QStackedWidget* tabViews() const { return tabViews_; }
  IspProxyListWidget* lineList() const { return lineList_; }
  IspProxyTodayListWidget* todayList() const { return todayList_; }
  IspProxyFavoriteListView* favoriteList() const { return favoriteList_; }
  IspProxyBottomWidget* bottomBar() const { return bottomBar_; }

 private:
  // A list tab: its filter bar's place, a blank strip, then the list.
  QWidget* listTab(const QString& name, QWidget* list);
  QWidget* place(const QString& name);

  HomePageController* controller_;
  IspProxyListTypeWidget* tabBar_ = nullptr;
  QStackedWidget* tabViews_ = nullptr;
  IspProxyListWidget* lineList_ = nullptr;
  IspProxyTodayListWidget* todayList_ = nullptr;
  IspProxyFavoriteListView* favoriteList_ = nullptr;
  IspProxyBottomWidget* bottomBar_ = nullptr;
};

}  // namespace kiv::ui
