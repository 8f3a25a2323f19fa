// The location pickers over small stored tables: loading, searches, the
// "Limit Country" setting in all three pickers, the picks' cascades and the
// lookups behind them.
#include <gtest/gtest.h>

#include <QTest>

#include "pages/home/viewmodel/home_search_view_model.h"
#include "support/location_fixture.h"
#include "support/qstring_printer.h"
#include "support/test_services.h"

namespace kiv::ui {
namespace {

QStringList keys(const ObservableList<CountryModel>& l) {
  QStringList out;
  for (const auto& m : l.value()) out.append(m.code);
  return out;
}
QStringList keys(const ObservableList<StateModel>& l) {
  QStringList out;
  for (const auto& m : l.value()) out.append(m.code);
  return out;
}
QStringList keys(const ObservableList<CityModel>& l) {
  QStringList out;
  for (const auto& m : l.value()) out.append(m.code);
  return out;
}
QStringList keys(const ObservableList<IspModel>& l) {
  QStringList out;
  for (const auto& m : l.value()) out.append(m.name);
  return out;
}
QStringList keys(const ObservableList<PostalModel>& l) {
  QStringList out;
  for (const auto& m : l.value()) out.append(m.name);
  return out;
}

const QStringList kAllCountries{"US", "CA", "JP"};
const QStringList kAllStates{"TX", "CA", "IL", "ON", "BC", "13"};
const QStringList kAllCities{"dallas",  "austin",  "losangeles",  "springfield", "springfield",
                             "chicago", "toronto", "springfield", "vancouver",   "tokyo"};
const QStringList kAllIsps{"Comcast", "AT&T", "KDDI"};
const QStringList kAllPostals{"75001", "90001", "100-0001", "ZZ1"};

class HomeSearchViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::storeFixtureTables(storage());
    model_.getLocalJsonFile();
  }

  LocalStorage& storage() { return services_.storage(); }
  void setLimit(const QString& limit) { storage().writeSetting(setting::kLimitCountry, limit); }
  // Lets the country searches without text complete.
  static void settle() { QTest::qWait(0); }

  struct PickerLists {
    QStringList countries, states, cities, isps, postals;
  };
  PickerLists listsOf(LocationPicker picker) {
    switch (picker) {
      case LocationPicker::Api:
        return {keys(model_.apiCountryModels), keys(model_.apiStateModels),
                keys(model_.apiCityModels), keys(model_.apiIspModels),
                keys(model_.apiPostalModels)};
      case LocationPicker::Auto:
        return {keys(model_.autoCountryModels), keys(model_.autoStateModels),
                keys(model_.autoCityModels), keys(model_.autoIspModels),
                keys(model_.autoPostalModels)};
      case LocationPicker::LineList:
        break;
    }
    return {keys(model_.countryModels), keys(model_.stateModels), keys(model_.cityModels),
            keys(model_.ispModels), keys(model_.postalModels)};
  }
  QStringList lineTexts() {
    return {model_.countryController.text(), model_.stateController.text(),
            model_.cityController.text(), model_.ispController.text(), model_.zipController.text()};
  }

  test::TestServices services_;
  HomeSearchViewModel model_{services_.storage()};
};

TEST_F(HomeSearchViewModelTest, LoadedTablesFillEveryPickerAndAnAbsentTableKeepsItsKind) {
  for (const auto picker : {LocationPicker::LineList, LocationPicker::Api, LocationPicker::Auto}) {
    const PickerLists lists = listsOf(picker);
    EXPECT_EQ(lists.countries, kAllCountries);
    EXPECT_EQ(lists.states, kAllStates);
    EXPECT_EQ(lists.cities, kAllCities);
    EXPECT_EQ(lists.isps, kAllIsps);
    EXPECT_EQ(lists.postals, kAllPostals);
  }
  storage().removeSetting(setting::kIspJson);
  model_.searchIsp("kd");
  model_.searchState("t");
  model_.getLocalJsonFile();
  EXPECT_EQ(keys(model_.stateModels), kAllStates) << "a reload widens the lists of its tables";
  EXPECT_EQ(keys(model_.ispModels), QStringList{"KDDI"});
  EXPECT_EQ(model_.allIspCountries().size(), 2) << "the ISP table stays without a stored one";
}

TEST(HomeSearchViewModelEmpty, BeforeTheTablesLoadListsStayEmptyAndPicksAreIgnored) {
  test::TestServices services;
  services.storage().writeSetting(setting::kLimitCountry, QStringLiteral("US"));
  HomeSearchViewModel model(services.storage());
  model.searchCountry(QString());
  QTest::qWait(0);
  model.selectCountry("US");
  model.searchCity("a");
  EXPECT_TRUE(model.countryModels.value().isEmpty());
  EXPECT_TRUE(model.cityModels.value().isEmpty());
  EXPECT_EQ(model.countryController.text(), "");
}

struct SearchCase {
  const char* name;
  LocationPicker picker;
  LocationLevel level;
  QString text;
  QStringList expected;
};

class Searches : public HomeSearchViewModelTest,
                 public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Searches, NarrowTheBasesIgnoringCase) {
  const SearchCase& c = GetParam();
  model_.search(c.picker, c.level, c.text);
  settle();
  const PickerLists lists = listsOf(c.picker);
  const QStringList* shown[] = {&lists.countries, &lists.states, &lists.cities, &lists.isps,
                                &lists.postals};
  EXPECT_EQ(*shown[static_cast<int>(c.level)], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Searches,
    ::testing::Values(
        SearchCase{"country", LocationPicker::LineList, LocationLevel::Country, "u", {"US"}},
        SearchCase{"country_empty", LocationPicker::LineList, LocationLevel::Country, "",
                   kAllCountries},
        SearchCase{"state", LocationPicker::Api, LocationLevel::State, "c", {"CA", "BC"}},
        SearchCase{"city_any_case",
                   LocationPicker::LineList,
                   LocationLevel::City,
                   "SPR",
                   {"springfield", "springfield", "springfield"}},
        SearchCase{"city_ca", LocationPicker::Auto, LocationLevel::City, "ca", {"chicago"}},
        SearchCase{"isp_by_name", LocationPicker::LineList, LocationLevel::Isp, "t&", {"AT&T"}},
        SearchCase{"postal_by_name",
                   LocationPicker::Api,
                   LocationLevel::Postal,
                   "0001",
                   {"90001", "100-0001"}},
        SearchCase{"blank_is_kept", LocationPicker::LineList, LocationLevel::Country, " us", {}},
        SearchCase{"no_match", LocationPicker::LineList, LocationLevel::State, "zz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, EmptyStateSearchShowsEveryCityAgain) {
  model_.selectCountry("JP");
  ASSERT_EQ(keys(model_.cityModels), QStringList{"tokyo"});
  model_.searchState(QString());
  EXPECT_EQ(keys(model_.stateModels), QStringList{"13"}) << "the base is the last cascade's";
  EXPECT_EQ(keys(model_.cityModels), kAllCities);
}

struct LimitCase {
  const char* name;
  QString limit;
  QStringList countries;
};

class LimitCountry : public HomeSearchViewModelTest,
                     public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitCountry, EmptyCountrySearchListsTheSettingsCountriesInEveryPicker) {
  setLimit(GetParam().limit);
  for (const auto picker : {LocationPicker::LineList, LocationPicker::Api, LocationPicker::Auto}) {
    model_.search(picker, LocationLevel::Country, QString());
  }
  settle();
  for (const auto picker : {LocationPicker::LineList, LocationPicker::Api, LocationPicker::Auto}) {
    EXPECT_EQ(listsOf(picker).countries, GetParam().countries) << int(picker);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LimitCountry,
                         ::testing::Values(LimitCase{"lower_case_in_order", "jp,us", {"JP", "US"}},
                                           LimitCase{"blank_after_comma", "us, jp", {"US"}},
                                           LimitCase{"unknown_code_skipped", "xx,Ca", {"CA"}},
                                           LimitCase{"named_twice", "us,us", {"US", "US"}},
                                           LimitCase{"no_limit", "", kAllCountries}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, LimitedFormsOfferOnlyTheirCountriesPlaces) {
  setLimit("jp");
  model_.selectCountry("US");  // every picker's lists now hold the US only
  model_.searchCountryForApi(QString());
  model_.searchCountryForAuto(QString());
  settle();
  const PickerLists api = listsOf(LocationPicker::Api);
  const PickerLists autoProxy = listsOf(LocationPicker::Auto);
  EXPECT_EQ(autoProxy.states, QStringList{"13"});
  EXPECT_EQ(autoProxy.cities, QStringList{"tokyo"});
  EXPECT_EQ(api.states, kAllStates);
  EXPECT_EQ(api.cities, kAllCities);
  EXPECT_EQ(api.isps, (QStringList{"Comcast", "AT&T"})) << "a limited form keeps its ISPs";
  EXPECT_EQ(autoProxy.postals, (QStringList{"75001", "90001"}));

  model_.searchCountry(QString());
  settle();
  EXPECT_EQ(listsOf(LocationPicker::LineList).isps, kAllIsps) << "the filter bar widens them";
  EXPECT_EQ(listsOf(LocationPicker::Api).isps, kAllIsps) << "... for every picker";
}

TEST_F(HomeSearchViewModelTest, PickingACountryCascadesIntoEveryPicker) {
  model_.zipController.setText("75001");
  model_.showCountrySearch = true;
  model_.selectCountry("CA");
  EXPECT_EQ(lineTexts(), (QStringList{"CA", "", "", "", ""}));
  EXPECT_FALSE(model_.showCountrySearch.value());
  for (const auto picker : {LocationPicker::LineList, LocationPicker::Api, LocationPicker::Auto}) {
    const PickerLists lists = listsOf(picker);
    EXPECT_EQ(lists.states, (QStringList{"ON", "BC"}));
    EXPECT_EQ(lists.cities, (QStringList{"toronto", "springfield", "vancouver"}));
    EXPECT_EQ(lists.isps, QStringList()) << "ISPs never fall back";
    EXPECT_EQ(lists.postals, QStringList{"ZZ1"}) << "postal codes fall back on __all__";
  }
  EXPECT_EQ(listsOf(LocationPicker::Api).countries, kAllCountries);
}

TEST_F(HomeSearchViewModelTest, PicksOfCodesTheDropDownLacksAreIgnored) {
  model_.searchCountry("j");
  model_.selectCountry("US");
  model_.selectState("XX");
  model_.selectCityForApi("nowhere");
  EXPECT_EQ(lineTexts(), (QStringList{"", "", "", "", ""}));
  EXPECT_EQ(keys(model_.stateModels), kAllStates);
}

TEST_F(HomeSearchViewModelTest, PickingAStateFillsItsCountryAndKeepsTheZip) {
  model_.cityController.setText("x");
  model_.ispController.setText("y");
  model_.zipController.setText("z");
  model_.selectState("IL");
  EXPECT_EQ(lineTexts(), (QStringList{"US", "IL", "", "", "z"}));
  EXPECT_EQ(keys(model_.stateModels), (QStringList{"TX", "CA", "IL"}));
  EXPECT_EQ(keys(model_.cityModels), (QStringList{"springfield", "chicago"}));
  EXPECT_EQ(keys(model_.ispModels), (QStringList{"Comcast", "AT&T"}));
}

TEST_F(HomeSearchViewModelTest, PickingACityKeepsATypedCountryAndFollowsIt) {
  model_.countryController.setText("JP ");
  model_.selectCity("toronto");
  EXPECT_EQ(lineTexts(), (QStringList{"JP ", "ON", "toronto", "", ""}));
  EXPECT_EQ(keys(model_.stateModels), QStringList{"13"});
  EXPECT_TRUE(keys(model_.cityModels).isEmpty()) << "no state ON in JP";

  model_.updateCities();
  model_.countryController.setText(" CA");
  model_.stateController.setText("BC");
  model_.selectCity("springfield");
  EXPECT_EQ(lineTexts(), (QStringList{"CA", "BC", "springfield", "", ""}))
      << "an equal country is taken trimmed; another state stays";
}

TEST_F(HomeSearchViewModelTest, ApiPicksWriteTheApiTextsOnly) {
  model_.selectStateForApi("ON");
  model_.selectIspForApi("KDDI");
  model_.selectPostalForApi("ZZ1");
  EXPECT_EQ(model_.apiCountryController.text(), "CA");
  EXPECT_EQ(model_.apiStateController.text(), "ON");
  EXPECT_EQ(model_.apiIspController.text(), "KDDI");
  EXPECT_EQ(model_.apiZipController.text(), "ZZ1");
  EXPECT_EQ(lineTexts(), (QStringList{"", "", "", "", ""}));
  EXPECT_EQ(keys(model_.stateModels), kAllStates) << "API rebuilds leave the bases";
  EXPECT_EQ(keys(model_.apiStateModels), (QStringList{"ON", "BC"}));
}

struct PlaceCase {
  const char* name;
  QString city;
  std::optional<QString> preferCountry;
  std::optional<QString> preferState;
  QString country;
  QString state;
};

class CityLookup : public HomeSearchViewModelTest,
                   public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(CityLookup, PreferencesFirstThenTableOrder) {
  const PlaceCase& c = GetParam();
  const auto [country, state] = model_.getCountryAndState(c.city, c.preferCountry, c.preferState);
  EXPECT_EQ(country, c.country);
  EXPECT_EQ(state, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CityLookup,
    ::testing::Values(PlaceCase{"table_order", "springfield", {}, {}, "US", "CA"},
                      PlaceCase{"preferred_country", "springfield", "CA", {}, "CA", "ON"},
                      PlaceCase{"preferred_state", "springfield", {}, "IL", "US", "IL"},
                      PlaceCase{"missed_country_then_state", "springfield", "JP", "ON", "CA", "ON"},
                      PlaceCase{"missed_both", "tokyo", "US", "TX", "JP", "13"},
                      PlaceCase{"nowhere", "atlantis", {}, {}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, StateLookupTakesTheFirstCountry) {
  EXPECT_EQ(model_.getCountry("CA"), "US");
  EXPECT_EQ(model_.getCountry("ON"), "CA");
  EXPECT_EQ(model_.getCountry("ca"), "") << "codes compare exactly";
}

struct ZipCase {
  const char* name;
  QString country;
  QString zip;
  bool valid;
};

class ZipCheck : public HomeSearchViewModelTest, public ::testing::WithParamInterface<ZipCase> {};

TEST_P(ZipCheck, LooksInTheCountrysListElseTheFallback) {
  model_.countryController.setText(GetParam().country);
  EXPECT_EQ(model_.isZipValid(GetParam().zip), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Table, ZipCheck,
                         ::testing::Values(ZipCase{"empty_passes", "US", "  ", true},
                                           ZipCase{"own_country_trimmed", " US ", " 75001 ", true},
                                           ZipCase{"other_country", "JP", "75001", false},
                                           ZipCase{"unlisted_country_uses_all", "CA", "zz1", true},
                                           ZipCase{"no_country_uses_all", "", "zz1", true},
                                           ZipCase{"no_country_not_in_all", "", "75001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, WithoutAnAllListAZipMayBeAnyCountrys) {
  storage().writeSetting(setting::kPostalJson, QStringLiteral(R"({"US": [{"name": "75001"}]})"));
  model_.getLocalJsonFile();
  model_.countryController.setText("CA");
  EXPECT_TRUE(model_.isZipValid("75001"));
  EXPECT_FALSE(model_.isZipValid("ZZ1"));
}

}  // namespace
}  // namespace kiv::ui
