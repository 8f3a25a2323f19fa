#pragma once

#include <QProperty>
#include <QString>

#include <optional>

#include "model/country_model.h"
#include "model/filter_model.h"
#include "model/isp_model.h"
#include "model/postal_model.h"
#include "utils/observable_list.h"
#include "utils/text_editing_controller.h"

namespace kiv::ui {

class HomeSearchViewModel;

// The five drop-downs of each picker.
enum class LocationLevel { Country, State, City, Isp, Postal };

// One location picker of the window: its texts, its five drop-down lists,
// and the searches and picks that narrow and fill them. The location tables
// and the search bases behind every picker are the search view model's; the
// line-list picker's rebuilds set those bases, and with them the lists of
// every picker. The drop-down flags are shared too (only the visible form's
// drop-downs are ever open).
//
// The screens know the family by the form's prefix: apiCountryController
// is the API picker's countryController, searchCountryForApi its
// search(Country), updateAutoStates the auto-proxy picker's rebuildStates.
class LocationPicker {
 public:
  // Which form the picker serves: the filter bar of the line, today and
  // favourite lists; the extraction-link form; the auto-proxy form.
  enum class Kind { LineList, Api, Auto };

  LocationPicker(Kind kind, HomeSearchViewModel& tables);
  LocationPicker(const LocationPicker&) = delete;
  LocationPicker& operator=(const LocationPicker&) = delete;

  Kind kind() const { return kind_; }

  // Narrows the drop-down of that level to the bases' entries whose key
  // (code; name for ISPs and postal codes) contains the text in any case.
  // An empty state text also rebuilds the cities for everything. An empty
  // country text lists the countries of the "Limit Country" setting (every
  // country without one) and rebuilds the other levels; it completes on the
  // next turn of the event loop, so its full lists replace whatever a
  // caller's later steps narrowed (a tab restore, a clearing).
  void search(LocationLevel level, const QString& text);
  // Picks the entry with that code (name for ISPs and postal codes) from the
  // drop-down, fills the texts, rebuilds the levels below for the place and
  // closes the drop-down. A code the drop-down does not hold is ignored. The
  // auto-proxy form picks by itself: its picker ignores every select.
  void select(LocationLevel level, const QString& key);
  // Picks the entry at that row of the drop-down of that level.
  void pick(LocationLevel level, int row);
  // The lists for a place (none: everything). The line-list picker writes
  // the shared bases, and with them every picker's list of that kind. The
  // auto-proxy picker finds states and cities in its own country list,
  // which "Limit Country" may have narrowed.
  void rebuildStates(const std::optional<QString>& country = {});
  void rebuildCities(const std::optional<QString>& country = {},
                     const std::optional<QString>& state = {});
  void rebuildIsps(const std::optional<QString>& country = {});
  void rebuildPostals(const std::optional<QString>& country = {});

  // The place as the texts show it (not trimmed): country, state, city, zip.
  void fillPlace(FilterModel& filter) const;
  // The place, the ISP name and the IP range as typed; the ISP code is the
  // drop-down's business and stays.
  void fill(FilterModel& filter) const;
  // Puts a saved filter back. The saved country, state and city are
  // searched (an absent one with an empty text) and, when not empty, picked
  // again from what the search left; the ISP is searched; then every text is
  // set from the filter, so the picks only narrow the drop-downs.
  void restore(const FilterModel& filter);
  // Empties the location texts and the IP range.
  void clearTexts();
  // Offers every place again: the country search without text and a
  // rebuild of the other four levels for everything.
  void offerEverything();

  QProperty<bool>& dropDownFlag(LocationLevel level);
  // The text of a level's field.
  TextEditingController& text(LocationLevel level);

  TextEditingController countryController;
  TextEditingController stateController;
  TextEditingController cityController;
  TextEditingController ispController;
  TextEditingController zipController;
  TextEditingController startIpController;
  TextEditingController endIpController;

  ObservableList<CountryModel> countryModels;
  ObservableList<StateModel> stateModels;
  ObservableList<CityModel> cityModels;
  ObservableList<IspModel> ispModels;
  ObservableList<PostalModel> postalModels;

 private:
  void searchCountriesWithoutText();
  void selectCountry(const QString& code);
  void selectState(const QString& code);
  void selectCity(const QString& code);
  // The countries the state and city rebuilds look in.
  const QList<CountryModel>& rebuildCountries() const;
  template <class Record>
  void publish(ObservableList<Record>& own, const QList<Record>& list,
               void (HomeSearchViewModel::*setBase)(const QList<Record>&));

  Kind kind_;
  HomeSearchViewModel& tables_;
};

}  // namespace kiv::ui
