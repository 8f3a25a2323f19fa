#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QProperty>
#include <QString>

#include <array>
#include <optional>

#include "model/country_model.h"
#include "model/isp_model.h"
#include "model/postal_model.h"
#include "pages/home/viewmodel/extraction_links.h"
#include "pages/home/viewmodel/location_picker.h"
#include "utils/local_storage.h"
#include "utils/observable_list.h"
#include "utils/text_editing_controller.h"

namespace kiv::ui {

// The location pickers of the window and the stored location tables behind
// them.
//
// The tables come from the settings store (getLocalJsonFile). Each picker
// has its own texts and drop-down lists; the three share one set of
// drop-down flags (only the visible form's drop-downs are ever open) and one
// set of search bases: the line-list rebuilds set the bases, and a search in
// any picker narrows those bases, not its own current list. Lists are
// replaced, never edited in place. Until the tables are loaded every list is
// empty and every pick is ignored.
class HomeSearchViewModel : public QObject {
  Q_OBJECT
 public:
  explicit HomeSearchViewModel(LocalStorage& storage, QObject* parent = nullptr);

  // ---- The pickers ----

  // The filter bar of the line, today and favourite lists (the three tabs
  // share its texts; each keeps what it searched in its own filter).
  LocationPicker lineListPicker{LocationPicker::Kind::LineList, *this};
  // The extraction-link form.
  LocationPicker apiPicker{LocationPicker::Kind::Api, *this};
  // The auto-proxy form.
  LocationPicker autoPicker{LocationPicker::Kind::Auto, *this};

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

  // ---- The extraction-link form ----

  // The extraction-link form's other fields.
  TextEditingController apiStartPortController;
  TextEditingController apiExtractNumController;
  TextEditingController apiPortController;
  TextEditingController apiLinkController;
  // The auto-proxy loop's extraction link.
  QProperty<QString> autoApiUrl;
  // The extraction link's data type: 1 TXT, 2 JSON.
  QProperty<int> dataTypeIndex{1};

 private:
  friend class LocationPicker;

  std::array<LocationPicker*, 3> pickers() { return {&lineListPicker, &apiPicker, &autoPicker}; }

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
