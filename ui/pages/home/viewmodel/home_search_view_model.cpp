// The drop-down flags the location pickers share.
#include "pages/home/viewmodel/home_search_view_model.h"

namespace kiv::ui {

HomeSearchViewModel::HomeSearchViewModel(LocalStorage& storage, QObject* parent)
    : QObject(parent), storage_(storage) {}

void HomeSearchViewModel::closeDropDowns() {
  for (const auto level : {LocationLevel::Country, LocationLevel::State, LocationLevel::City,
                           LocationLevel::Isp, LocationLevel::Postal}) {
    dropDownFlag(level) = false;
  }
}

QProperty<bool>& HomeSearchViewModel::dropDownFlag(LocationLevel level) {
  switch (level) {
    case LocationLevel::State:
      return showStateSearch;
    case LocationLevel::City:
      return showCitySearch;
    case LocationLevel::Isp:
      return showIspSearch;
    case LocationLevel::Postal:
      return showPostalSearch;
    case LocationLevel::Country:
      break;
  }
  return showCountrySearch;
}

QProperty<bool>& HomeSearchViewModel::arrowHovered(LocationLevel level) {
  switch (level) {
    case LocationLevel::State:
      return stateArrowHovered;
    case LocationLevel::City:
      return cityArrowHovered;
    case LocationLevel::Isp:
      return ispArrowHovered;
    case LocationLevel::Postal:
      return postalArrowHovered;
    case LocationLevel::Country:
      break;
  }
  return countryArrowHovered;
}

}  // namespace kiv::ui
