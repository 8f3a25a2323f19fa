// The location tables of the pickers: loading them from the settings store,
// the setters that hand them to the drop-downs, and the lookups in them.
#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/location_lists.h"

namespace kiv::ui {

using namespace location_lists;

void HomeSearchViewModel::getLocalJsonFile() {
  if (auto countries = storage_.getAreaJsonList()) setAllCountryModels(*countries);
  if (auto isps = storage_.getIspJsonMap()) setAllIspCountries(*isps);
  if (auto postals = storage_.getPostalJsonMap()) setAllPostalCountries(*postals);
}

void HomeSearchViewModel::setAllCountryModels(const QList<CountryModel>& countries) {
  allCountryModels_ = countries;
  // The whole tree, even with a "Limit Country": the limit comes back with
  // the next country search without text.
  for (LocationPicker* picker : pickers()) {
    picker->countryModels = countries;
  }
  lineListPicker.rebuildStates();
  lineListPicker.rebuildCities();
}

void HomeSearchViewModel::setAllIspCountries(const KeyedLists<IspModel>& table) {
  allIspCountries_ = table;
  lineListPicker.rebuildIsps();
}

void HomeSearchViewModel::setAllPostalCountries(const KeyedLists<PostalModel>& table) {
  allPostalCountries_ = table;
  lineListPicker.rebuildPostals();
}

void HomeSearchViewModel::setAllStateModels(const QList<StateModel>& states) {
  allStateModels_ = states;
  for (LocationPicker* picker : pickers()) {
    picker->stateModels = states;
  }
}

void HomeSearchViewModel::setAllCityModels(const QList<CityModel>& cities) {
  allCityModels_ = cities;
  for (LocationPicker* picker : pickers()) {
    picker->cityModels = cities;
  }
}

void HomeSearchViewModel::setAllIspModels(const QList<IspModel>& isps) {
  allIspModels_ = isps;
  for (LocationPicker* picker : pickers()) {
    picker->ispModels = isps;
  }
}

void HomeSearchViewModel::setAllPostalModels(const QList<PostalModel>& postals) {
  allPostalModels_ = postals;
  for (LocationPicker* picker : pickers()) {
    picker->postalModels = postals;
  }
}

QString HomeSearchViewModel::getCountry(const QString& stateCode) const {
  return countryOfState(allCountryModels_, stateCode);
}

QPair<QString, QString> HomeSearchViewModel::getCountryAndState(
    const QString& cityCode, const std::optional<QString>& preferCountry,
    const std::optional<QString>& preferState) const {
  return countryAndStateOfCity(allCountryModels_, cityCode, preferCountry, preferState);
}

bool HomeSearchViewModel::isZipValid(const QString& zip) const {
  const QString wanted = zip.trimmed();
  if (wanted.isEmpty()) return true;
  // A country the table does not list falls back on the "__all__" list,
  // else on every list; an empty country text lists no country.
  const QString country = lineListPicker.countryController.text().trimmed();
  const QList<PostalModel> candidates = postalsOf(
      allPostalCountries_, country.isEmpty() ? QString::fromLatin1(kAnyCountryKey) : country);
  for (const PostalModel& postal : candidates) {
    if (postal.name.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace kiv::ui
