#pragma once

#include <QWidget>

#include "pages/home/new_version_view/location_filter_parts.h"
#include "pages/home/viewmodel/home_search_view_model.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class AutoProxyPart;
class HomeSearchViewModel;
class RootMenusPart;
class RootPageChrome;
class HomeSearchView;
class LocationDropDowns;
class LocationField;

// The conditions block of the auto-proxy tab: the country, state, city and
// ISP fields; the zip and the IP range on a second row shown while the
// block is expanded; the Start/Stop button of the loop, "Clear filters" and
// the expand toggle. The fields are the search view model's; the block keeps only
// whether it is expanded, and collapses whenever the tab is shown again or
// the theme changes, as a block built anew would be.
//
// The drop-downs stand under their fields inside the block's parent, raised
// over what the parent shows below the block.
class IspproxyAutoproxyFilterWidget : public QWidget {
  Q_OBJECT
 public:
  IspproxyAutoproxyFilterWidget(const RootPageChrome& chrome, AutoProxyPart& autoProxy,
                                HomeSearchViewModel& search, RootMenusPart& menus,
                                QWidget* parent = nullptr);

  LocationField* field(LocationLevel level) const { return fields_.at(level); }
  HomeSearchView* dropDown(LocationLevel level) const;
  QPushButton* startButton() const { return startButton_; }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildLocationRow();
  QWidget* buildExtraRow();
  QWidget* buildButtonRow();
  QLineEdit* makeRangeField(const QString& name, bool start, QWidget* parent);
  void buildDropDowns();
  void bindButtons();
  void setExpanded(bool expanded);
  void retranslate();

  const RootPageChrome& chrome_;
  AutoProxyPart& autoProxy_;
  HomeSearchViewModel& search_;
  bool expanded_ = false;
  LocationFields fields_;
  LocationDropDowns* dropDowns_ = nullptr;
  QWidget* extraRow_ = nullptr;
  QLineEdit* startIpField_ = nullptr;
  QLineEdit* endIpField_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QToolButton* clearButton_ = nullptr;
  QToolButton* expandToggle_ = nullptr;
};

}  // namespace kiv::ui
