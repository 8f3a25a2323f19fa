// The searches, picks and rebuilds of the location pickers.
#include "pages/home/viewmodel/home_search_view_model.h"

#include <QTimer>

#include "common/setting_keys.h"
#include "pages/home/viewmodel/location_lists.h"

namespace kiv::ui {
namespace {

using namespace location_lists;

template <class Record>
bool holdsCode(const ObservableList<Record>& list, const QString& code) {
  for (const Record& record : list.value()) {
    if (record.code == code) return true;
  }
  return false;
}

// A code to pass on only when it is not empty.
std::optional<QString> unlessEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional(text);
}

}  // namespace

HomeSearchViewModel::HomeSearchViewModel(LocalStorage& storage, QObject* parent)
    : QObject(parent), storage_(storage) {}

HomeSearchViewModel::Lists HomeSearchViewModel::listsOf(LocationPicker picker) {
  switch (picker) {
    case LocationPicker::Api:
      return {apiCountryModels, apiStateModels, apiCityModels, apiIspModels, apiPostalModels};
    case LocationPicker::Auto:
      return {autoCountryModels, autoStateModels, autoCityModels, autoIspModels, autoPostalModels};
    case LocationPicker::LineList:
      break;
  }
  return {countryModels, stateModels, cityModels, ispModels, postalModels};
}

// The auto-proxy form's texts are the controller's; its picker has no
// picks here, so it never asks for them.
HomeSearchViewModel::Texts HomeSearchViewModel::textsOf(LocationPicker picker) {
  if (picker == LocationPicker::Api) {
    return {apiCountryController, apiStateController, apiCityController, apiIspController,
            apiZipController};
  }
  return {countryController, stateController, cityController, ispController, zipController};
}

void HomeSearchViewModel::search(LocationPicker picker, LocationLevel level, const QString& text) {
  Lists lists = listsOf(picker);
  switch (level) {
    case LocationLevel::Country:
      if (text.isEmpty()) {
        // Read on the next turn: the setting may change meanwhile, and the
        // full lists must come after the caller's own narrowing steps.
        QTimer::singleShot(0, this, [this, picker] { searchCountriesWithoutText(picker); });
      } else {
        lists.countries = narrowed(allCountryModels_, text);
      }
      return;
    case LocationLevel::State:
      lists.states = narrowed(allStateModels_, text);
      if (text.isEmpty()) rebuildCities(picker);
      return;
    case LocationLevel::City:
      lists.cities = narrowed(allCityModels_, text);
      return;
    case LocationLevel::Isp:
      lists.isps = narrowed(allIspModels_, text);
      return;
    case LocationLevel::Postal:
      lists.postals = narrowed(allPostalModels_, text);
      return;
  }
}

void HomeSearchViewModel::searchCountriesWithoutText(LocationPicker picker) {
  const QString limit = storage_.readSetting(setting::kLimitCountry).value_or(QString());
  listsOf(picker).countries = limitedCountries(allCountryModels_, limit);
  rebuildStates(picker);
  rebuildCities(picker);
  // A limited form keeps the ISPs and postal codes it had; the filter bar
  // always offers everything again.
  if (picker == LocationPicker::LineList || limit.isEmpty()) {
    rebuildIsps(picker);
    rebuildPostals(picker);
  }
}

void HomeSearchViewModel::select(LocationPicker picker, LocationLevel level, const QString& key) {
  if (picker == LocationPicker::Auto) return;
  switch (level) {
    case LocationLevel::Country:
      selectCountryIn(picker, key);
      return;
    case LocationLevel::State:
      selectStateIn(picker, key);
      return;
    case LocationLevel::City:
      selectCityIn(picker, key);
      return;
    case LocationLevel::Isp:
      showIspSearch = false;
      textsOf(picker).isp.setText(key);
      return;
    case LocationLevel::Postal:
      showPostalSearch = false;
      textsOf(picker).zip.setText(key);
      return;
  }
}

void HomeSearchViewModel::pick(LocationPicker picker, LocationLevel level, int row) {
  const Lists lists = listsOf(picker);
  const auto keyAt = [row](const auto& list, auto key) -> std::optional<QString> {
    if (row < 0 || row >= list.size()) return std::nullopt;
    return key(list.at(row));
  };
  std::optional<QString> key;
  switch (level) {
    case LocationLevel::Country:
      key = keyAt(lists.countries, [](const CountryModel& m) { return m.code; });
      break;
    case LocationLevel::State:
      key = keyAt(lists.states, [](const StateModel& m) { return m.code; });
      break;
    case LocationLevel::City:
      key = keyAt(lists.cities, [](const CityModel& m) { return m.code; });
      break;
    case LocationLevel::Isp:
      key = keyAt(lists.isps, [](const IspModel& m) { return m.name; });
      break;
    case LocationLevel::Postal:
      key = keyAt(lists.postals, [](const PostalModel& m) { return m.name; });
      break;
  }
  if (key) select(picker, level, *key);
}

void HomeSearchViewModel::selectCountryIn(LocationPicker picker, const QString& code) {
  if (!holdsCode(listsOf(picker).countries, code)) return;
  rebuildStates(picker, code);
  rebuildCities(picker, code);
  rebuildIsps(picker, code);
  rebuildPostals(picker, code);
  showCountrySearch = false;
  Texts texts = textsOf(picker);
  texts.country.setText(code);
  texts.state.clear();
  texts.city.clear();
  texts.isp.clear();
  texts.zip.clear();
}

void HomeSearchViewModel::selectStateIn(LocationPicker picker, const QString& code) {
  if (!holdsCode(listsOf(picker).states, code)) return;
  const QString country = getCountry(code);
  rebuildStates(picker, country);
  rebuildCities(picker, country, code);
  rebuildIsps(picker, country);
  rebuildPostals(picker, country);
  showStateSearch = false;
  Texts texts = textsOf(picker);
  texts.state.setText(code);
  texts.country.setText(country);
  texts.city.clear();
  texts.isp.clear();
}

// A country the user typed stays even when the city lies elsewhere; the
// lists then follow the typed place.
void HomeSearchViewModel::selectCityIn(LocationPicker picker, const QString& code) {
  if (!holdsCode(listsOf(picker).cities, code)) return;
  Texts texts = textsOf(picker);
  const QString typedCountry = texts.country.text().trimmed();
  const QString typedState = texts.state.text().trimmed();
  const auto [country, state] =
      getCountryAndState(code, unlessEmpty(typedCountry), unlessEmpty(typedState));
  showCitySearch = false;
  texts.city.setText(code);
  if (typedCountry.isEmpty() || typedCountry == country) texts.country.setText(country);
  if (typedState.isEmpty() || typedState == state) texts.state.setText(state);
  texts.isp.clear();
  const QString place = typedCountry.isEmpty() ? country : typedCountry;
  rebuildStates(picker, place);
  rebuildCities(picker, place, typedState.isEmpty() ? state : typedState);
  rebuildIsps(picker, place);
  rebuildPostals(picker, place);
}

void HomeSearchViewModel::rebuildStates(LocationPicker picker,
                                        const std::optional<QString>& country) {
  const auto& countries =
      picker == LocationPicker::Auto ? autoCountryModels.value() : allCountryModels_;
  const QList<StateModel> states = statesOf(countries, country);
  if (picker == LocationPicker::LineList) {
    setAllStateModels(states);
  } else {
    listsOf(picker).states = states;
  }
}

void HomeSearchViewModel::rebuildCities(LocationPicker picker,
                                        const std::optional<QString>& country,
                                        const std::optional<QString>& state) {
  const auto& countries =
      picker == LocationPicker::Auto ? autoCountryModels.value() : allCountryModels_;
  const QList<CityModel> cities = citiesOf(countries, country, state);
  if (picker == LocationPicker::LineList) {
    setAllCityModels(cities);
  } else {
    listsOf(picker).cities = cities;
  }
}

void HomeSearchViewModel::rebuildIsps(LocationPicker picker,
                                      const std::optional<QString>& country) {
  const QList<IspModel> isps = ispsOf(allIspCountries_, country);
  if (picker == LocationPicker::LineList) {
    setAllIspModels(isps);
  } else {
    listsOf(picker).isps = isps;
  }
}

void HomeSearchViewModel::rebuildPostals(LocationPicker picker,
                                         const std::optional<QString>& country) {
  const QList<PostalModel> postals = postalsOf(allPostalCountries_, country);
  if (picker == LocationPicker::LineList) {
    setAllPostalModels(postals);
  } else {
    listsOf(picker).postals = postals;
  }
}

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
