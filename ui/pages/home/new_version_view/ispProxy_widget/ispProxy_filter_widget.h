#pragma once

#include <QProperty>
#include <QWidget>

#include "pages/home/new_version_view/location_filter_parts.h"
#include "pages/home/viewmodel/home_search_view_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class HomeSearchView;
class IspProxyFilterViewModel;
class LocationDropDowns;
class LocationField;
class RootMenusPart;
class RootPageChrome;
class TodayListPart;

// The bar of search criteria above the line, today and favourite lists: the
// country, state, city, ISP and zip fields with their drop-downs, the IP
// range, and "Search", "Clear filters", "Refresh" and the auto-refresh box.
// Each list tab places its own copy; all copies show the location picker's
// texts, and their buttons act on the selected tab.
//
// The drop-downs stand under their fields inside the bar's parent, raised
// over what the parent shows below the bar (the list): place the bar at the
// top of a view that reaches at least kDropDownReach below the bar's top.
class IspProxyFilterWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDropDownReach = 270;

  // `autoRefreshText`: the auto-refresh minutes as the box shows them.
  IspProxyFilterWidget(const RootPageChrome& chrome, RootMenusPart& menus,
                       HomeSearchViewModel& search, IspProxyFilterViewModel& filter,
                       TodayListPart& today, QProperty<QString>& autoRefreshText,
                       QWidget* parent = nullptr);

  LocationField* field(LocationLevel level) const { return fields_.at(level); }
  HomeSearchView* dropDown(LocationLevel level) const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildLocationRow();
  QWidget* buildRangeRow();
  QWidget* buildActionRow();
  QWidget* buildAutoRefreshBox();
  QLineEdit* makeRangeField(const QString& name, TextEditingController& text, QWidget* parent);
  void bindActions();
  void retranslate();

  const RootPageChrome& chrome_;
  RootMenusPart& menus_;
  HomeSearchViewModel& search_;
  IspProxyFilterViewModel& filter_;
  TodayListPart& today_;
  QProperty<QString>& autoRefreshText_;
  LocationFields fields_;
  LocationDropDowns* dropDowns_ = nullptr;
  QLineEdit* startIpField_ = nullptr;
  QLineEdit* endIpField_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QToolButton* clearButton_ = nullptr;
  QToolButton* expandToggle_ = nullptr;
  QCheckBox* offlineCheck_ = nullptr;
  QToolButton* refreshButton_ = nullptr;
  QToolButton* gearButton_ = nullptr;
  QLabel* autoRefreshLabel_ = nullptr;
  QToolButton* autoRefreshButton_ = nullptr;
  QLabel* minutesLabel_ = nullptr;
};

}  // namespace kiv::ui
