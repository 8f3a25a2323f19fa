#pragma once

#include <QWidget>

#include "pages/home/viewmodel/home_search_view_model.h"

namespace kiv::ui {

class ApiProxyExampleWidget;
class ApiProxyFilterWidget;
class ApiLinkPart;
class HomeSearchViewModel;
class RootMenusPart;
class RootPageChrome;
class HomeSearchView;
class LocationDropDowns;

// The API-extraction tab of the rotating-IP pane: the link form, a divider,
// the parameter help and the examples (which take the rest of the height
// and scroll), with the form's five location drop-downs laid over them,
// each under its field while its flag is up.
class ApiProxyWidget : public QWidget {
  Q_OBJECT
 public:
  ApiProxyWidget(const RootPageChrome& chrome, ApiLinkPart& apiLink, HomeSearchViewModel& search,
                 RootMenusPart& menus, QWidget* parent = nullptr);

  ApiProxyFilterWidget* form() const { return form_; }
  ApiProxyExampleWidget* examples() const { return examples_; }
  HomeSearchView* dropDown(LocationLevel level) const;

 private:
  ApiProxyFilterWidget* form_ = nullptr;
  ApiProxyExampleWidget* examples_ = nullptr;
  LocationDropDowns* dropDowns_ = nullptr;
};

}  // namespace kiv::ui
