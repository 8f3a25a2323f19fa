#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

#include "pages/home/viewmodel/home_search_view_model.h"

namespace kiv::ui {

class ApiProxyExampleWidget;
class ApiProxyFilterWidget;
class HomePageController;
class HomeSearchView;

// The API-extraction tab of the rotating-IP pane: the link form, a divider,
// the parameter help and the examples (which take the rest of the height
// and scroll), with the form's five location drop-downs laid over them,
// each under its field while its flag is up.
class ApiProxyWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ApiProxyWidget(HomePageController* controller, QWidget* parent = nullptr);

  ApiProxyFilterWidget* form() const { return form_; }
  ApiProxyExampleWidget* examples() const { return examples_; }
  HomeSearchView* dropDown(LocationLevel level) const;

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildDropDowns();
  // Shows or hides one drop-down by its flag; a shown one stands under its
  // field over everything else.
  void syncDropDown(LocationLevel level);
  void placeDropDowns();

  HomePageController* controller_;
  ApiProxyFilterWidget* form_ = nullptr;
  ApiProxyExampleWidget* examples_ = nullptr;
  std::array<QPointer<HomeSearchView>, 5> dropDowns_{};
};

}  // namespace kiv::ui
