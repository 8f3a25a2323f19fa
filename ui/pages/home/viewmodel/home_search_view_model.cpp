#include "pages/home/viewmodel/home_search_view_model.h"

namespace kiv::ui {

void HomeSearchViewModel::closeDropDowns() {
  showCountrySearch = false;
  showStateSearch = false;
  showCitySearch = false;
  showIspSearch = false;
  showPostalSearch = false;
}

}  // namespace kiv::ui
