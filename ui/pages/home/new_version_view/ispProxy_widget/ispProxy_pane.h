#pragma once

#include <QWidget>

class QStackedWidget;

namespace kiv::ui {

class HomePageController;
class IspProxyBottomWidget;
class IspProxyListTypeWidget;
class IspProxyListWidget;

// What the rotating-IP pane shows under its top bar: the tab bar, the view
// of the selected tab, and the bottom bar. The line, today and favourite
// tabs begin with their filter bar; until those are built, each has an empty
// place for it ("FilterBarSlot"). The today, favourite and API tabs show an
// empty place until their views are built.
class IspProxyPane : public QWidget {
  Q_OBJECT
 public:
  explicit IspProxyPane(HomePageController* controller, QWidget* parent = nullptr);

  IspProxyListTypeWidget* tabBar() const { return tabBar_; }
  QStackedWidget* tabViews() const { return tabViews_; }
  IspProxyListWidget* lineList() const { return lineList_; }
  IspProxyBottomWidget* bottomBar() const { return bottomBar_; }

 private:
  // A list tab: its filter bar's place, a blank strip, then the list.
  QWidget* listTab(const QString& name, QWidget* list);
  QWidget* place(const QString& name);

  HomePageController* controller_;
  IspProxyListTypeWidget* tabBar_ = nullptr;
  QStackedWidget* tabViews_ = nullptr;
  IspProxyListWidget* lineList_ = nullptr;
  IspProxyBottomWidget* bottomBar_ = nullptr;
};

}  // namespace kiv::ui
