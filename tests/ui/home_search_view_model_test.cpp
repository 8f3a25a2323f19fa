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

using Kind = LocationPicker::Kind;

// Flattens a model list into plain strings, keeping its order and duplicates, so an EXPECT_EQ on
// the result also checks the order in which a drop-down shows its rows.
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
// ISPs and postal codes are told apart by name; the three overloads above read the code.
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

// The expected full lists, in the order of the fixture's tables. Tests compare them element by
// element, so a change to the fixture tables has to be repeated here in the same order.
const QStringList kAllCountries{"US", "CA", "JP"};
// "CA" is both a state of the US here and the code of a country, so a test that mixes up the two
// levels gets a wrong result rather than none.
const QStringList kAllStates{"TX", "CA", "IL", "ON", "BC", "13"};
// "springfield" stands here three times because it lies in three states: CA and IL in the US, and
// ON in the country CA. The city lookups and the any-case search rely on this.
const QStringList kAllCities{"dallas",  "austin",  "losangeles",  "springfield", "springfield",
                             "chicago", "toronto", "springfield", "vancouver",   "tokyo"};
// The country CA has no ISP of its own, which lets the cascade tests expect an empty ISP list for
// it.
const QStringList kAllIsps{"Comcast", "AT&T", "KDDI"};
// "ZZ1" belongs to the __all__ list and not to a country; the fallback cases depend on that.
const QStringList kAllPostals{"75001", "90001", "100-0001", "ZZ1"};

// Gives each test its own storage and a model that has already loaded the fixture tables. Tests
// then change settings or controller texts, act through a picker and compare lists and texts.
class HomeSearchViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables have to be stored before the model loads them, or the pickers would start empty,
    // as in BeforeTheTablesLoadListsStayEmptyAndPicksAreIgnored.
    test::storeFixtureTables(storage());
    model_.getLocalJsonFile();
  }

  LocalStorage& storage() { return services_.storage(); }
  // May be called after the tables are loaded: the tests expect the next empty country search to
  // follow the new limit without a reload.
  void setLimit(const QString& limit) { storage().writeSetting(setting::kLimitCountry, limit); }
  // Lets the country searches without text complete.
  static void settle() { QTest::qWait(0); }

  // A copy of one picker's five lists. It doesn't follow later changes, so a test calls listsOf
  // again after each further search or pick.
  struct PickerLists {
    QStringList countries, states, cities, isps, postals;
  };
  LocationPicker& picker(Kind kind) {
    switch (kind) {
      case Kind::Api:
        return model_.apiPicker;
      case Kind::Auto:
        return model_.autoPicker;
      case Kind::LineList:
        // Leaves the switch for the return below it, so the function ends in a return whatever the
        // value of kind.
        break;
    }
    return model_.lineListPicker;
  }
  PickerLists listsOf(Kind kind) {
    const LocationPicker& p = picker(kind);
    return {keys(p.countryModels), keys(p.stateModels), keys(p.cityModels), keys(p.ispModels),
            keys(p.postalModels)};
  }
  // The filter bar's texts in the order country, state, city, ISP, zip; the expected lists in the
  // tests are written in that order.
  QStringList lineTexts() {
    return {model_.lineListPicker.countryController.text(),
            model_.lineListPicker.stateController.text(),
            model_.lineListPicker.cityController.text(), model_.lineListPicker.ispController.text(),
            model_.lineListPicker.zipController.text()};
  }

  // Declared before the model because the model is built from its storage; members are destroyed
  // in reverse order, so the storage also outlives the model.
  test::TestServices services_;
  HomeSearchViewModel model_{services_.storage()};
};

TEST_F(HomeSearchViewModelTest, LoadedTablesFillEveryPickerAndAnAbsentTableKeepsItsKind) {
  for (const auto picker : {Kind::LineList, Kind::Api, Kind::Auto}) {
    const PickerLists lists = listsOf(picker);
    EXPECT_EQ(lists.countries, kAllCountries);
    EXPECT_EQ(lists.states, kAllStates);
    EXPECT_EQ(lists.cities, kAllCities);
    EXPECT_EQ(lists.isps, kAllIsps);
    EXPECT_EQ(lists.postals, kAllPostals);
  }
  // With the stored ISP table gone, the reload has nothing for that kind. Both lists are narrowed
  // first to show the difference: the states widen from the "t" search back to all six, while the
  // ISPs stay at the "kd" result and the two ISP countries, US and JP, remain known.
  storage().removeSetting(setting::kIspJson);
  model_.lineListPicker.search(LocationLevel::Isp, "kd");
  model_.lineListPicker.search(LocationLevel::State, "t");
  model_.getLocalJsonFile();
  EXPECT_EQ(keys(model_.lineListPicker.stateModels), kAllStates)
      << "a reload widens the lists of its tables";
  EXPECT_EQ(keys(model_.lineListPicker.ispModels), QStringList{"KDDI"});
  EXPECT_EQ(model_.allIspCountries().size(), 2) << "the ISP table stays without a stored one";
}

// Uses no fixture, since the fixture's SetUp would load the tables. The limit names a country on
// purpose: a code that no loaded table knows must not produce a row.
TEST(HomeSearchViewModelEmpty, BeforeTheTablesLoadListsStayEmptyAndPicksAreIgnored) {
  test::TestServices services;
  services.storage().writeSetting(setting::kLimitCountry, QStringLiteral("US"));
  HomeSearchViewModel model(services.storage());
  model.lineListPicker.search(LocationLevel::Country, QString());
  QTest::qWait(0);
  model.lineListPicker.select(LocationLevel::Country, "US");
  model.lineListPicker.search(LocationLevel::City, "a");
  EXPECT_TRUE(model.lineListPicker.countryModels.value().isEmpty());
  EXPECT_TRUE(model.lineListPicker.cityModels.value().isEmpty());
  EXPECT_EQ(model.lineListPicker.countryController.text(), "");
}

// One search and the list expected at the searched level; the other four lists are not compared.
struct SearchCase {
  const char* name;
  Kind picker;
  LocationLevel level;
  QString text;
  QStringList expected;
};

class Searches : public HomeSearchViewModelTest,
                 public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Searches, NarrowTheBasesIgnoringCase) {
  const SearchCase& c = GetParam();
  picker(c.picker).search(c.level, c.text);
  // Needed for the country search with empty text, which completes only once events are processed.
  // Searches with text have their result at once, as other tests here read it without waiting.
  settle();
  const PickerLists lists = listsOf(c.picker);
  // The level's value is used as an index, so this order has to match the enumerators of
  // LocationLevel. If they get out of step, a case compares the wrong list.
  const QStringList* shown[] = {&lists.countries, &lists.states, &lists.cities, &lists.isps,
                                &lists.postals};
  EXPECT_EQ(*shown[static_cast<int>(c.level)], c.expected);
}

// The text may match anywhere in a row: "0001" finds "90001" and "100-0001" but not "75001", which
// ends in "5001". It isn't trimmed, so " us" finds nothing although "us" would match.
INSTANTIATE_TEST_SUITE_P(
    Table, Searches,
    ::testing::Values(
        SearchCase{"country", Kind::LineList, LocationLevel::Country, "u", {"US"}},
        SearchCase{"country_empty", Kind::LineList, LocationLevel::Country, "", kAllCountries},
        SearchCase{"state", Kind::Api, LocationLevel::State, "c", {"CA", "BC"}},
        SearchCase{"city_any_case",
                   Kind::LineList,
                   LocationLevel::City,
                   "SPR",
                   {"springfield", "springfield", "springfield"}},
        SearchCase{"city_ca", Kind::Auto, LocationLevel::City, "ca", {"chicago"}},
        SearchCase{"isp_by_name", Kind::LineList, LocationLevel::Isp, "t&", {"AT&T"}},
        SearchCase{
            "postal_by_name", Kind::Api, LocationLevel::Postal, "0001", {"90001", "100-0001"}},
        SearchCase{"blank_is_kept", Kind::LineList, LocationLevel::Country, " us", {}},
        SearchCase{"no_match", Kind::LineList, LocationLevel::State, "zz", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, EmptyStateSearchShowsEveryCityAgain) {
  model_.lineListPicker.select(LocationLevel::Country, "JP");
  ASSERT_EQ(keys(model_.lineListPicker.cityModels), QStringList{"tokyo"});
  // Picking JP has left one state and one city. The empty state search keeps the state list at
  // JP's "13" but widens the cities to the whole table, so the two lists don't match each other
  // afterwards.
  model_.lineListPicker.search(LocationLevel::State, QString());
  EXPECT_EQ(keys(model_.lineListPicker.stateModels), QStringList{"13"})
      << "the base is the last cascade's";
  EXPECT_EQ(keys(model_.lineListPicker.cityModels), kAllCities);
}

// A value of the limit setting and the country list that each of the three pickers must show for
// it.
struct LimitCase {
  const char* name;
  QString limit;
  QStringList countries;
};

class LimitCountry : public HomeSearchViewModelTest,
                     public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitCountry, EmptyCountrySearchListsTheSettingsCountriesInEveryPicker) {
  setLimit(GetParam().limit);
  for (const auto picker : {Kind::LineList, Kind::Api, Kind::Auto}) {
    // The loop variable hides the method of the same name, hence the explicit this.
    this->picker(picker).search(LocationLevel::Country, QString());
  }
  settle();
  for (const auto picker : {Kind::LineList, Kind::Api, Kind::Auto}) {
    EXPECT_EQ(listsOf(picker).countries, GetParam().countries) << int(picker);
  }
}

// The result follows the setting's order, not the table's: "jp,us" gives JP before US. Codes match
// in any case but aren't trimmed, so " jp" after a comma is dropped, and a code named twice is
// listed twice.
INSTANTIATE_TEST_SUITE_P(Table, LimitCountry,
                         ::testing::Values(LimitCase{"lower_case_in_order", "jp,us", {"JP", "US"}},
                                           LimitCase{"blank_after_comma", "us, jp", {"US"}},
                                           LimitCase{"unknown_code_skipped", "xx,Ca", {"CA"}},
                                           LimitCase{"named_twice", "us,us", {"US", "US"}},
                                           LimitCase{"no_limit", "", kAllCountries}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, LimitedFormsOfferOnlyTheirCountriesPlaces) {
  setLimit("jp");
  model_.lineListPicker.select(LocationLevel::Country,
                               "US");  // every picker's lists now hold the US only
  // Both forms start from US lists. The empty search narrows the auto picker's states and cities
  // to JP, the limit's country, while the API picker gets the full ones back. Neither search
  // touches ISPs or postal codes, which still show the US rows.
  model_.apiPicker.search(LocationLevel::Country, QString());
  model_.autoPicker.search(LocationLevel::Country, QString());
  settle();
  const PickerLists api = listsOf(Kind::Api);
  const PickerLists autoProxy = listsOf(Kind::Auto);
  EXPECT_EQ(autoProxy.states, QStringList{"13"});
  EXPECT_EQ(autoProxy.cities, QStringList{"tokyo"});
  EXPECT_EQ(api.states, kAllStates);
  EXPECT_EQ(api.cities, kAllCities);
  EXPECT_EQ(api.isps, (QStringList{"Comcast", "AT&T"})) << "a limited form keeps its ISPs";
  EXPECT_EQ(autoProxy.postals, (QStringList{"75001", "90001"}));

  // The same search from the filter bar does reach the ISPs, and in the other pickers too.
  model_.lineListPicker.search(LocationLevel::Country, QString());
  settle();
  EXPECT_EQ(listsOf(Kind::LineList).isps, kAllIsps) << "the filter bar widens them";
  EXPECT_EQ(listsOf(Kind::Api).isps, kAllIsps) << "... for every picker";
}

TEST_F(HomeSearchViewModelTest, PickingACountryCascadesIntoEveryPicker) {
  // A zip and a raised flag are set beforehand so that the test can see the pick clear the one and
  // lower the other.
  model_.lineListPicker.zipController.setText("75001");
  model_.showCountrySearch = true;
  model_.lineListPicker.select(LocationLevel::Country, "CA");
  EXPECT_EQ(lineTexts(), (QStringList{"CA", "", "", "", ""}));
  EXPECT_FALSE(model_.showCountrySearch.value());
  for (const auto picker : {Kind::LineList, Kind::Api, Kind::Auto}) {
    const PickerLists lists = listsOf(picker);
    EXPECT_EQ(lists.states, (QStringList{"ON", "BC"}));
    EXPECT_EQ(lists.cities, (QStringList{"toronto", "springfield", "vancouver"}));
    EXPECT_EQ(lists.isps, QStringList()) << "ISPs never fall back";
    EXPECT_EQ(lists.postals, QStringList{"ZZ1"}) << "postal codes fall back on __all__";
  }
  // The cascade narrows the levels below the country; the country list itself stays whole.
  EXPECT_EQ(listsOf(Kind::Api).countries, kAllCountries);
}

TEST_F(HomeSearchViewModelTest, PicksOfCodesTheDropDownLacksAreIgnored) {
  // After this search the drop-down holds only JP. The US is still in the table, so its refusal
  // below shows that a pick is checked against the rows on show, not against the table.
  model_.lineListPicker.search(LocationLevel::Country, "j");
  model_.lineListPicker.select(LocationLevel::Country, "US");
  model_.lineListPicker.select(LocationLevel::State, "XX");
  model_.apiPicker.select(LocationLevel::City, "nowhere");
  EXPECT_EQ(lineTexts(), (QStringList{"", "", "", "", ""}));
  EXPECT_EQ(keys(model_.lineListPicker.stateModels), kAllStates);
}

TEST_F(HomeSearchViewModelTest, PickingAStateFillsItsCountryAndKeepsTheZip) {
  // Arbitrary texts that show which fields a state pick resets: city and ISP are emptied, the zip
  // stays. The lists then follow two levels: states and ISPs the country US, cities the state IL.
  model_.lineListPicker.cityController.setText("x");
  model_.lineListPicker.ispController.setText("y");
  model_.lineListPicker.zipController.setText("z");
  model_.lineListPicker.select(LocationLevel::State, "IL");
  EXPECT_EQ(lineTexts(), (QStringList{"US", "IL", "", "", "z"}));
  EXPECT_EQ(keys(model_.lineListPicker.stateModels), (QStringList{"TX", "CA", "IL"}));
  EXPECT_EQ(keys(model_.lineListPicker.cityModels), (QStringList{"springfield", "chicago"}));
  EXPECT_EQ(keys(model_.lineListPicker.ispModels), (QStringList{"Comcast", "AT&T"}));
}

TEST_F(HomeSearchViewModelTest, PickingACityKeepsATypedCountryAndFollowsIt) {
  // Toronto lies in CA, so the typed "JP " differs from the city's own country and is kept, blank
  // included. The empty state is filled with ON, and the lists follow JP, leaving no city for that
  // pair.
  model_.lineListPicker.countryController.setText("JP ");
  model_.lineListPicker.select(LocationLevel::City, "toronto");
  EXPECT_EQ(lineTexts(), (QStringList{"JP ", "ON", "toronto", "", ""}));
  EXPECT_EQ(keys(model_.lineListPicker.stateModels), QStringList{"13"});
  EXPECT_TRUE(keys(model_.lineListPicker.cityModels).isEmpty()) << "no state ON in JP";

  // The last pick emptied the city drop-down. Without refilling it, picking springfield below
  // would be ignored like any code the drop-down lacks.
  model_.lineListPicker.rebuildCities();
  model_.lineListPicker.countryController.setText(" CA");
  model_.lineListPicker.stateController.setText("BC");
  model_.lineListPicker.select(LocationLevel::City, "springfield");
  EXPECT_EQ(lineTexts(), (QStringList{"CA", "BC", "springfield", "", ""}))
      << "an equal country is taken trimmed; another state stays";
}

TEST_F(HomeSearchViewModelTest, ApiPicksWriteTheApiTextsOnly) {
  model_.apiPicker.select(LocationLevel::State, "ON");
  // KDDI must still be pickable although the state just picked lies in CA, which has no ISPs: a
  // state pick in the API form leaves its ISP list alone.
  model_.apiPicker.select(LocationLevel::Isp, "KDDI");
  model_.apiPicker.select(LocationLevel::Postal, "ZZ1");
  EXPECT_EQ(model_.apiPicker.countryController.text(), "CA");
  EXPECT_EQ(model_.apiPicker.stateController.text(), "ON");
  EXPECT_EQ(model_.apiPicker.ispController.text(), "KDDI");
  EXPECT_EQ(model_.apiPicker.zipController.text(), "ZZ1");
  EXPECT_EQ(lineTexts(), (QStringList{"", "", "", "", ""}));
  EXPECT_EQ(keys(model_.lineListPicker.stateModels), kAllStates) << "API rebuilds leave the bases";
  EXPECT_EQ(keys(model_.apiPicker.stateModels), (QStringList{"ON", "BC"}));
}

// A city with optional preferences and the place expected for it; an absent preference is a null
// optional, not an empty string.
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

// For springfield the first table row is US/CA. Preferring the country CA moves it to CA/ON, and
// preferring IL to US/IL. JP has no springfield, so in that case the state preference ON decides.
// When neither preference fits, as for tokyo, table order applies; an unknown city gives two empty
// strings.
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

// A country text for the filter bar, a zip, and whether the zip passes with it.
struct ZipCase {
  const char* name;
  QString country;
  QString zip;
  bool valid;
};

class ZipCheck : public HomeSearchViewModelTest, public ::testing::WithParamInterface<ZipCase> {};

TEST_P(ZipCheck, LooksInTheCountrysListElseTheFallback) {
  model_.lineListPicker.countryController.setText(GetParam().country);
  EXPECT_EQ(model_.isZipValid(GetParam().zip), GetParam().valid);
}

// The fallback applies only where the country has no list of its own: JP has one, so "75001" fails
// there. Without a country only __all__ is consulted, so "75001" fails although the US lists it.
// Zips are trimmed and compared in any case, and a blank one passes.
INSTANTIATE_TEST_SUITE_P(Table, ZipCheck,
                         ::testing::Values(ZipCase{"empty_passes", "US", "  ", true},
                                           ZipCase{"own_country_trimmed", " US ", " 75001 ", true},
                                           ZipCase{"other_country", "JP", "75001", false},
                                           ZipCase{"unlisted_country_uses_all", "CA", "zz1", true},
                                           ZipCase{"no_country_uses_all", "", "zz1", true},
                                           ZipCase{"no_country_not_in_all", "", "75001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSearchViewModelTest, WithoutAnAllListAZipMayBeAnyCountrys) {
  // Replaces the whole postal table with one that has neither __all__ nor a list for CA; the
  // reload makes the model use it. "75001" then passes for CA because the US lists it, while "ZZ1"
  // is in no list any more.
  storage().writeSetting(setting::kPostalJson, QStringLiteral(R"({"US": [{"name": "75001"}]})"));
  model_.getLocalJsonFile();
  model_.lineListPicker.countryController.setText("CA");
  EXPECT_TRUE(model_.isZipValid("75001"));
  EXPECT_FALSE(model_.isZipValid("ZZ1"));
}

}  // namespace
}  // namespace kiv::ui
