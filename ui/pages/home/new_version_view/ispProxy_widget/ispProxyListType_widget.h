#pragma once

#include <QList>
#include <QWidget>

#include "pages/home/viewmodel/home_tab.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kiv::ui {

class DialogsPart;
class FavoritesPart;
class IspProxyTopNavigationViewModel;
class NavigationPart;
class RootPageChrome;
class TodayListPart;

// The tab bar of the rotating-IP pane: the five tab labels, each with a
// short bar under it that marks the selected tab, then "Unfavorite All
// Offline IP" (on the favourites tab only), "Invalid S5" (red, with the
// number of invalid lines, while the today list holds some) and "Port
// Forward List".
class IspProxyListTypeWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTabCount = ::kiv::ui::kTabCount;
  // The static-IP pane's tab bar has the same height.
  static constexpr int kHeight = 48;

  IspProxyListTypeWidget(const RootPageChrome& chrome, TodayListPart& today,
                         FavoritesPart& favorites, DialogsPart& dialogs, NavigationPart& navigation,
                         IspProxyTopNavigationViewModel& ispTabs, QWidget* parent = nullptr);

  // Tab 1 to 5.
  QPushButton* tab(int number) const { return tabs_.value(number - 1); }
  QFrame* tabBar(int number) const { return bars_.value(number - 1); }
  QPushButton* unfavoriteAllButton() const { return unfavoriteAllButton_; }
  QPushButton* invalidButton() const { return invalidButton_; }
  QLabel* invalidBadge() const { return invalidBadge_; }
  QPushButton* portForwardButton() const { return portForwardButton_; }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeTab(int number);
  void bindMarks();
  void retranslate();
  // The badge sits over the top-right corner of "Invalid S5".
  void placeBadge();
  // Sets the buttons' texts. Where the row is too narrow for every text
  // (the longer languages), the tabs move closer, then the buttons take two
  // lines.
  void fitRow();
  // Once the current restyling is over: a new theme sheet measures the
  // texts anew, and only then can the row be fitted.
  void fitRowLater();

  const RootPageChrome& chrome_;
  TodayListPart& today_;
  FavoritesPart& favorites_;
  DialogsPart& dialogs_;
  NavigationPart& navigation_;
  IspProxyTopNavigationViewModel& ispTabs_;
  QList<QPushButton*> tabs_;
  QList<QFrame*> bars_;
  QPushButton* unfavoriteAllButton_ = nullptr;
  QPushButton* invalidButton_ = nullptr;
  QLabel* invalidBadge_ = nullptr;
  QPushButton* portForwardButton_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  bool fitPending_ = false;
};

}  // namespace kiv::ui
