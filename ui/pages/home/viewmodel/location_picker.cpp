/*
 * Keeps a location form's texts and drop-down lists consistent with each other. Typing goes
 * through search, which narrows one list from the shared base lists; choosing a row goes through
 * pick and select, which fill the related texts and rebuild the lists for that place. The rebuild
 * functions compute lists with location_lists and hand them to publish, which writes either the
 * shared bases or the picker's own list, depending on the kind. fill and restore carry the texts
 * to and from a saved filter.
 */
#include "pages/home/viewmodel/location_picker.h"

#include <QTimer>

#include "common/setting_keys.h"
#include "pages/home/viewmodel/home_search_view_model.h"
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

LocationPicker::LocationPicker(Kind kind, HomeSearchViewModel& tables)
    : kind_(kind), tables_(tables) {}

// Narrowing starts from the base list each time, not from the list on show, so deleting a
// character brings entries back.
void LocationPicker::search(LocationLevel level, const QString& text) {
  switch (level) {
    case LocationLevel::Country:
      if (text.isEmpty()) {
        // Read on the next turn: the setting may change meanwhile, and the
        // full lists must come after the caller's own narrowing steps.
        QTimer::singleShot(0, &tables_, [this] { searchCountriesWithoutText(); });
      } else {
        countryModels = narrowed(tables_.allCountryModels(), text);
      }
      return;
    case LocationLevel::State:
      stateModels = narrowed(tables_.allStateModels(), text);
      // With the state text gone no state restricts the cities any more, so they are offered for
      // all the countries this picker works from.
      if (text.isEmpty()) rebuildCities();
      return;
    case LocationLevel::City:
      cityModels = narrowed(tables_.allCityModels(), text);
      return;
    case LocationLevel::Isp:
      ispModels = narrowed(tables_.allIspModels(), text);
      return;
    case LocationLevel::Postal:
      postalModels = narrowed(tables_.allPostalModels(), text);
      return;
  }
}

void LocationPicker::searchCountriesWithoutText() {
  const QString limit = tables_.storage_.readSetting(setting::kLimitCountry).value_or(QString());
  // Must be set before the rebuilds below: an Auto picker derives its states and cities from this
  // list. With the limit "US,DE" its states are then those two countries' only.
  countryModels = limitedCountries(tables_.allCountryModels(), limit);
  rebuildStates();
  rebuildCities();
  // A limited form keeps the ISPs and postal codes it had; the filter bar
  // always offers everything again.
  if (kind_ == Kind::LineList || limit.isEmpty()) {
    rebuildIsps();
    rebuildPostals();
  }
}

void LocationPicker::select(LocationLevel level, const QString& key) {
  // An Auto picker takes no selections, so pick and the select calls in restore leave its texts
  // and lists alone.
  if (kind_ == Kind::Auto) return;
  switch (level) {
    case LocationLevel::Country:
      selectCountry(key);
      return;
    case LocationLevel::State:
      selectState(key);
      return;
    case LocationLevel::City:
      selectCity(key);
      return;
    case LocationLevel::Isp:
      dropDownFlag(level) = false;
      ispController.setText(key);
      return;
    case LocationLevel::Postal:
      dropDownFlag(level) = false;
      zipController.setText(key);
      return;
  }
}

void LocationPicker::pick(LocationLevel level, int row) {
  const auto keyAt = [row](const auto& list, auto key) -> std::optional<QString> {
    // A row outside the current list, such as one from before the list was narrowed, picks
    // nothing.
    if (row < 0 || row >= list.size()) return std::nullopt;
    return key(list.at(row));
  };
  // Holds a copy of the key, not a reference into the list, because select may replace the very
  // list the row came from.
  std::optional<QString> key;
  switch (level) {
    case LocationLevel::Country:
      key = keyAt(countryModels, [](const CountryModel& m) { return m.code; });
      break;
    case LocationLevel::State:
      key = keyAt(stateModels, [](const StateModel& m) { return m.code; });
      break;
    case LocationLevel::City:
      key = keyAt(cityModels, [](const CityModel& m) { return m.code; });
      break;
    case LocationLevel::Isp:
      key = keyAt(ispModels, [](const IspModel& m) { return m.name; });
      break;
    case LocationLevel::Postal:
      key = keyAt(postalModels, [](const PostalModel& m) { return m.name; });
      break;
  }
  if (key) select(level, *key);
}

void LocationPicker::selectCountry(const QString& code) {
  // The code must be in the list now on offer, in the same case; otherwise nothing changes,
  // neither lists nor texts.
  if (!holdsCode(countryModels, code)) return;
  rebuildStates(code);
  rebuildCities(code);
  rebuildIsps(code);
  rebuildPostals(code);
  dropDownFlag(LocationLevel::Country) = false;
  countryController.setText(code);
  // The lower levels may name places of the previous country, so they are emptied along with the
  // change.
  stateController.clear();
  cityController.clear();
  ispController.clear();
  zipController.clear();
}

void LocationPicker::selectState(const QString& code) {
  if (!holdsCode(stateModels, code)) return;
  // The state decides the country, overwriting whatever country text was there. The lists are then
  // rebuilt around that country, with only the cities limited to the state.
  const QString country = tables_.getCountry(code);
  rebuildStates(country);
  rebuildCities(country, code);
  rebuildIsps(country);
  rebuildPostals(country);
  dropDownFlag(LocationLevel::State) = false;
  stateController.setText(code);
  countryController.setText(country);
  cityController.clear();
  ispController.clear();
}

// A country the user typed stays even when the city lies elsewhere; the
// lists then follow the typed place.
void LocationPicker::selectCity(const QString& code) {
  if (!holdsCode(cityModels, code)) return;
  const QString typedCountry = countryController.text().trimmed();
  const QString typedState = stateController.text().trimmed();
  // The typed texts steer the lookup when a city code occurs more than once: with "Paris" under
  // both FR and US, a typed US finds the US one. Blank fields are passed as no preference.
  const auto [country, state] =
      tables_.getCountryAndState(code, unlessEmpty(typedCountry), unlessEmpty(typedState));
  dropDownFlag(LocationLevel::City) = false;
  cityController.setText(code);
  // A typed text that matches after trimming is rewritten too, so " US " becomes "US"; a different
  // one is kept.
  if (typedCountry.isEmpty() || typedCountry == country) countryController.setText(country);
  if (typedState.isEmpty() || typedState == state) stateController.setText(state);
  ispController.clear();
  // With US typed and a city found only in FR, the place is US: the states, ISPs and postal codes
  // offered are those of US. A blank country field would give FR.
  const QString place = typedCountry.isEmpty() ? country : typedCountry;
  rebuildStates(place);
  rebuildCities(place, typedState.isEmpty() ? state : typedState);
  rebuildIsps(place);
  rebuildPostals(place);
}

// An Auto picker works from its own country list, which may be limited or narrowed, so its states
// and cities stay within those countries. Other kinds use the full table, whatever the limit.
const QList<CountryModel>& LocationPicker::rebuildCountries() const {
  return kind_ == Kind::Auto ? countryModels.value() : tables_.allCountryModels();
}

// The line-list picker's lists are the shared bases, which every picker's
// list of that kind then shows; the others write only their own list.
template <class Record>
void LocationPicker::publish(ObservableList<Record>& own, const QList<Record>& list,
                             void (HomeSearchViewModel::*setBase)(const QList<Record>&)) {
  if (kind_ == Kind::LineList) {
    (tables_.*setBase)(list);
  } else {
    own = list;
  }
}

void LocationPicker::rebuildStates(const std::optional<QString>& country) {
  publish(stateModels, statesOf(rebuildCountries(), country),
          &HomeSearchViewModel::setAllStateModels);
}

void LocationPicker::rebuildCities(const std::optional<QString>& country,
                                   const std::optional<QString>& state) {
  publish(cityModels, citiesOf(rebuildCountries(), country, state),
          &HomeSearchViewModel::setAllCityModels);
}

// The ISP and postal tables have their own country keys, so these two rebuilds bypass
// rebuildCountries and are not restricted by a country limit.
void LocationPicker::rebuildIsps(const std::optional<QString>& country) {
  publish(ispModels, ispsOf(tables_.allIspCountries(), country),
          &HomeSearchViewModel::setAllIspModels);
}

void LocationPicker::rebuildPostals(const std::optional<QString>& country) {
  publish(postalModels, postalsOf(tables_.allPostalCountries(), country),
          &HomeSearchViewModel::setAllPostalModels);
}

// Texts are stored as typed, without trimming, and a blank field is saved as an empty text rather
// than as no value. restore treats both alike.
void LocationPicker::fillPlace(FilterModel& filter) const {
  filter.country = countryController.text();
  filter.state = stateController.text();
  filter.city = cityController.text();
  filter.zip = zipController.text();
}

void LocationPicker::fill(FilterModel& filter) const {
  fillPlace(filter);
  filter.ispName = ispController.text();
  filter.startIp = startIpController.text();
  filter.endIp = endIpController.text();
}

void LocationPicker::restore(const FilterModel& filter) {
  // The search comes first because select accepts only codes in the current list, and an earlier
  // search may have narrowed the saved one away.
  const auto restoreLevel = [this](LocationLevel level, const std::optional<QString>& saved) {
    search(level, saved.value_or(QString()));
    if (saved && !saved->isEmpty()) select(level, *saved);
  };
  // The order runs from the widest level down: selecting a country clears the state and city
  // texts, and selecting a state clears the city.
  restoreLevel(LocationLevel::Country, filter.country);
  restoreLevel(LocationLevel::State, filter.state);
  restoreLevel(LocationLevel::City, filter.city);
  search(LocationLevel::Isp, filter.ispName.value_or(QString()));
  // All texts are written again at the end, since the selections above clear or overwrite some of
  // them. It also brings back saved texts that match no entry and those of an Auto picker.
  countryController.setText(filter.country.value_or(QString()));
  stateController.setText(filter.state.value_or(QString()));
  cityController.setText(filter.city.value_or(QString()));
  ispController.setText(filter.ispName.value_or(QString()));
  zipController.setText(filter.zip.value_or(QString()));
  startIpController.setText(filter.startIp.value_or(QString()));
  endIpController.setText(filter.endIp.value_or(QString()));
}

// Touches the texts only. The lists stay as narrowed until offerEverything or a search resets
// them.
void LocationPicker::clearTexts() {
  for (TextEditingController* text :
       {&countryController, &stateController, &cityController, &ispController, &zipController,
        &startIpController, &endIpController}) {
    text->clear();
  }
}

void LocationPicker::offerEverything() {
  // This call only queues the country list for the next turn, whereas the rebuilds below take
  // effect at once. The queued step then rebuilds states and cities again, from the countries it
  // has just set.
  search(LocationLevel::Country, QString());
  rebuildStates();
  rebuildCities();
  rebuildIsps();
  rebuildPostals();
}

QProperty<bool>& LocationPicker::dropDownFlag(LocationLevel level) {
  return tables_.dropDownFlag(level);
}

TextEditingController& LocationPicker::text(LocationLevel level) {
  switch (level) {
    case LocationLevel::Country:
      return countryController;
    case LocationLevel::State:
      return stateController;
    case LocationLevel::City:
      return cityController;
    case LocationLevel::Isp:
      return ispController;
    // Leaves the switch so that the zip text is also the fallback, giving the function a valid
    // reference to return on every path.
    case LocationLevel::Postal:
      break;
  }
  return zipController;
}

}  // namespace kiv::ui
