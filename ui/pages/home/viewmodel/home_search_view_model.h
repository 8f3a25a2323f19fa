#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QProperty>
#include <QString>

#include <optional>

#include "pages/home/model/country_model.h"
#include "pages/home/model/isp_model.h"
#include "pages/home/model/postal_model.h"
#include "pages/home/viewmodel/extraction_links.h"
#include "utils/local_storage.h"
#include "utils/observable_list.h"
#include "utils/text_editing_controller.h"

namespace kiv::ui {

// The three location pickers of the window: the filter bar of the line,
// today and favourite lists; the extraction-link form; the auto-proxy form.
enum class LocationPicker { LineList, Api, Auto };
// The five drop-downs of each picker.
enum class LocationLevel { Country, State, City, Isp, Postal };

// The location pickers' texts, drop-downs and the stored location tables
// behind them.
//
// The tables come from the settings store (getLocalJsonFile). Each picker
// has its own drop-down lists; the three share one set of drop-down flags
// (only the visible form's drop-downs are ever open) and one set of search
// bases: the line-list rebuilds set the bases, and a search in any picker
// narrows those bases, not its own current list. Lists are replaced, never
// edited in place. Until the tables are loaded every list is empty and every
// pick is ignored.
class HomeSearchViewModel : public QObject {
  Q_OBJECT
 public:
  explicit HomeSearchViewModel(LocalStorage& storage, QObject* parent = nullptr);

  // ---- The picker family ----

  // Narrows the picker's drop-down of that level to the bases' entries whose
  // key (code; name for ISPs and postal codes) contains the text in any case.
  // An empty state text also rebuilds the picker's cities for everything.
  // An empty country text lists the countries of the "Limit Country" setting
  // (every country without one) and rebuilds the other levels; it completes
  // on the next turn of the event loop, so its full lists replace whatever a
  // caller's later steps narrowed (a tab restore, a clearing).
  void search(LocationPicker picker, LocationLevel level, const QString& text);
  // Picks the entry with that code (name for ISPs and postal codes) from the
  // picker's drop-down, fills the picker's texts, rebuilds the levels below
  // for the place and closes the drop-down. A code the drop-down does not
  // hold is ignored. The auto-proxy form picks by itself.
  void select(LocationPicker picker, LocationLevel level, const QString& key);
  // Picks the entry at that row of the picker's drop-down of that level.
  void pick(LocationPicker picker, LocationLevel level, int row);
  // The picker's lists for a place (none: everything). The line-list picker
  // writes the shared bases, and with them every picker's list of that kind.
  void rebuildStates(LocationPicker picker, const std::optional<QString>& country = {});
  void rebuildCities(LocationPicker picker, const std::optional<QString>& country = {},
                     const std::optional<QString>& state = {});
  void rebuildIsps(LocationPicker picker, const std::optional<QString>& country = {});
  void rebuildPostals(LocationPicker picker, const std::optional<QString>& country = {});

  // The family by the names the screens know it by.
  void searchCountry(const QString& t) {
    search(LocationPicker::LineList, LocationLevel::Country, t);
  }
  void searchState(const QString& t) { search(LocationPicker::LineList, LocationLevel::State, t); }
  void searchCity(const QString& t) { search(LocationPicker::LineList, LocationLevel::City, t); }
  void searchIsp(const QString& t) { search(LocationPicker::LineList, LocationLevel::Isp, t); }
  void searchPostal(const QString& t) {
    search(LocationPicker::LineList, LocationLevel::Postal, t);
  }
  void selectCountry(const QString& k) {
    select(LocationPicker::LineList, LocationLevel::Country, k);
  }
  void selectState(const QString& k) { select(LocationPicker::LineList, LocationLevel::State, k); }
  void selectCity(const QString& k) { select(LocationPicker::LineList, LocationLevel::City, k); }
  void selectIsp(const QString& k) { select(LocationPicker::LineList, LocationLevel::Isp, k); }
  void selectPostal(const QString& k) {
    select(LocationPicker::LineList, LocationLevel::Postal, k);
  }
  void updateStates(const std::optional<QString>& c = {}) {
    rebuildStates(LocationPicker::LineList, c);
  }
  void updateCities(const std::optional<QString>& c = {}, const std::optional<QString>& s = {}) {
    rebuildCities(LocationPicker::LineList, c, s);
  }
  void updateIsps(const std::optional<QString>& c = {}) {
    rebuildIsps(LocationPicker::LineList, c);
  }
  void updatePostals(const std::optional<QString>& c = {}) {
    rebuildPostals(LocationPicker::LineList, c);
  }

  void searchCountryForApi(const QString& t) {
    search(LocationPicker::Api, LocationLevel::Country, t);
  }
  void searchStateForApi(const QString& t) { search(LocationPicker::Api, LocationLevel::State, t); }
  void searchCityForApi(const QString& t) { search(LocationPicker::Api, LocationLevel::City, t); }
  void searchIspForApi(const QString& t) { search(LocationPicker::Api, LocationLevel::Isp, t); }
  void searchPostalForApi(const QString& t) {
    search(LocationPicker::Api, LocationLevel::Postal, t);
  }
  void selectCountryForApi(const QString& k) {
    select(LocationPicker::Api, LocationLevel::Country, k);
  }
  void selectStateForApi(const QString& k) { select(LocationPicker::Api, LocationLevel::State, k); }
  void selectCityForApi(const QString& k) { select(LocationPicker::Api, LocationLevel::City, k); }
  void selectIspForApi(const QString& k) { select(LocationPicker::Api, LocationLevel::Isp, k); }
  void selectPostalForApi(const QString& k) {
    select(LocationPicker::Api, LocationLevel::Postal, k);
  }
  void updateApiStates(const std::optional<QString>& c = {}) {
    rebuildStates(LocationPicker::Api, c);
  }
  void updateApiCities(const std::optional<QString>& c = {}, const std::optional<QString>& s = {}) {
    rebuildCities(LocationPicker::Api, c, s);
  }
  void updateApiIsps(const std::optional<QString>& c = {}) { rebuildIsps(LocationPicker::Api, c); }
  void updateApiPostals(const std::optional<QString>& c = {}) {
    rebuildPostals(LocationPicker::Api, c);
  }

  void searchCountryForAuto(const QString& t) {
    search(LocationPicker::Auto, LocationLevel::Country, t);
  }
  void searchStateForAuto(const QString& t) {
    search(LocationPicker::Auto, LocationLevel::State, t);
  }
  void searchCityForAuto(const QString& t) { search(LocationPicker::Auto, LocationLevel::City, t); }
  void searchIspForAuto(const QString& t) { search(LocationPicker::Auto, LocationLevel::Isp, t); }
  void searchPostalForAuto(const QString& t) {
    search(LocationPicker::Auto, LocationLevel::Postal, t);
  }
  // The auto-proxy picker's states and cities come from its own country
  // list, which "Limit Country" may have narrowed.
  void updateAutoStates(const std::optional<QString>& c = {}) {
    rebuildStates(LocationPicker::Auto, c);
  }
  void updateAutoCities(const std::optional<QString>& c = {},
                        const std::optional<QString>& s = {}) {
    rebuildCities(LocationPicker::Auto, c, s);
  }
  void updateAutoIsps(const std::optional<QString>& c = {}) {
    rebuildIsps(LocationPicker::Auto, c);
  }
  void updateAutoPostals(const std::optional<QString>& c = {}) {
    rebuildPostals(LocationPicker::Auto, c);
  }

  // ---- Lookups ----

  // The code of the first country that holds the state; empty if none.
  QString getCountry(const QString& stateCode) const;
  // The (country, state) codes of the state that holds the city, the given
  // country's and then the given state's searched first; two empty texts if none.
  QPair<QString, QString> getCountryAndState(const QString& cityCode,
                                             const std::optional<QString>& preferCountry = {},
                                             const std::optional<QString>& preferState = {}) const;
  // Whether the postal table knows the zip (trimmed, any case) for the
  // filter bar's country, else for any country; an empty zip passes.
  bool isZipValid(const QString& zip) const;

  // ---- Tables ----

  // Reads the stored area tree, ISP table and postal table, in that order,
  // each through its setter; an absent table leaves that kind as it was.
  // Every drop-down list of every picker becomes the whole table again.
  void getLocalJsonFile();

  // The extraction-link form's link, into apiLinkController.
  void updateApiURL(const FilterModel& filter, const LinkOrigin& origin);
  // The auto-proxy loop's link, into autoApiUrl, with a log line of its values.
  void updateAutoApiURL(const FilterModel& filter, const LinkOrigin& origin);

  const QList<CountryModel>& allCountryModels() const { return allCountryModels_; }
  const KeyedLists<IspModel>& allIspCountries() const { return allIspCountries_; }
  const KeyedLists<PostalModel>& allPostalCountries() const { return allPostalCountries_; }
  const QList<StateModel>& allStateModels() const { return allStateModels_; }
  const QList<CityModel>& allCityModels() const { return allCityModels_; }
  const QList<IspModel>& allIspModels() const { return allIspModels_; }
  const QList<PostalModel>& allPostalModels() const { return allPostalModels_; }

  // The area tree: every picker's country list becomes all of it, then the
  // line-list states and cities are rebuilt for everything.
  void setAllCountryModels(const QList<CountryModel>& countries);
  // The ISP and postal tables, each followed by its line-list rebuild.
  void setAllIspCountries(const KeyedLists<IspModel>& table);
  void setAllPostalCountries(const KeyedLists<PostalModel>& table);
  // A search base, also put into the three drop-down lists of its kind.
  void setAllStateModels(const QList<StateModel>& states);
  void setAllCityModels(const QList<CityModel>& cities);
  void setAllIspModels(const QList<IspModel>& isps);
  void setAllPostalModels(const QList<PostalModel>& postals);

  // ---- Drop-down flags and hover marks ----

  // Lowers the five drop-down flags.
  void closeDropDowns();
  QProperty<bool>& dropDownFlag(LocationLevel level);
  QProperty<bool>& arrowHovered(LocationLevel level);

  QProperty<bool> showCountrySearch{false};
  QProperty<bool> countryArrowHovered{false};
  QProperty<bool> showStateSearch{false};
  QProperty<bool> stateArrowHovered{false};
  QProperty<bool> showCitySearch{false};
  QProperty<bool> cityArrowHovered{false};
  QProperty<bool> showIspSearch{false};
  QProperty<bool> ispArrowHovered{false};
  QProperty<bool> showPostalSearch{false};
  QProperty<bool> postalArrowHovered{false};

  // ---- Texts ----

  // The filter bar's fields, shared by the line, today and favourite tabs.
  TextEditingController countryController;
  TextEditingController stateController;
  TextEditingController cityController;
  TextEditingController ispController;
  TextEditingController zipController;
  TextEditingController startIpController;
  TextEditingController endIpController;
  // The extraction-link form's fields.
  TextEditingController apiCountryController;
  TextEditingController apiStateController;
  TextEditingController apiCityController;
  TextEditingController apiIspController;
  TextEditingController apiZipController;
  TextEditingController apiStartIpController;
  TextEditingController apiEndIpController;
  TextEditingController apiStartPortController;
  TextEditingController apiExtractNumController;
  TextEditingController apiPortController;
  TextEditingController apiLinkController;
  // The auto-proxy loop's extraction link.
  QProperty<QString> autoApiUrl;
  // The extraction link's data type: 1 TXT, 2 JSON.
  QProperty<int> dataTypeIndex{1};
  // The auto-proxy loop runs; the billing switch asks before it pauses it.
  QProperty<bool> isAutoProxyRunning{false};

  // ---- Drop-down lists, one per picker and level ----

  ObservableList<CountryModel> countryModels;
  ObservableList<CountryModel> apiCountryModels;
  ObservableList<CountryModel> autoCountryModels;
  ObservableList<StateModel> stateModels;
  ObservableList<StateModel> apiStateModels;
  ObservableList<StateModel> autoStateModels;
  ObservableList<CityModel> cityModels;
  ObservableList<CityModel> apiCityModels;
  ObservableList<CityModel> autoCityModels;
  ObservableList<IspModel> ispModels;
  ObservableList<IspModel> apiIspModels;
  ObservableList<IspModel> autoIspModels;
  ObservableList<PostalModel> postalModels;
  ObservableList<PostalModel> apiPostalModels;
  ObservableList<PostalModel> autoPostalModels;

  // The five drop-down lists of one picker.
  struct Lists {
    ObservableList<CountryModel>& countries;
    ObservableList<StateModel>& states;
    ObservableList<CityModel>& cities;
    ObservableList<IspModel>& isps;
    ObservableList<PostalModel>& postals;
  };
  Lists listsOf(LocationPicker picker);

 private:
  struct Texts {
    TextEditingController& country;
    TextEditingController& state;
    TextEditingController& city;
    TextEditingController& isp;
    TextEditingController& zip;
  };
  Texts textsOf(LocationPicker picker);

  void searchCountriesWithoutText(LocationPicker picker);
  void selectCountryIn(LocationPicker picker, const QString& code);
  void selectStateIn(LocationPicker picker, const QString& code);
  void selectCityIn(LocationPicker picker, const QString& code);

  LocalStorage& storage_;
  QList<CountryModel> allCountryModels_;
  KeyedLists<IspModel> allIspCountries_;
  KeyedLists<PostalModel> allPostalCountries_;
  QList<StateModel> allStateModels_;
  QList<CityModel> allCityModels_;
  QList<IspModel> allIspModels_;
  QList<PostalModel> allPostalModels_;
};

}  // namespace kiv::ui
