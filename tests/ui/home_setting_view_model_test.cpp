// The settings pane's actions: the local port range with its checks, the
// country limit, the fields' fix-ups as they are typed, the freeze time, the
// language, what a first start stores, and saves on a store that cannot be
// written.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_port_table.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "support/debug_capture.h"
#include "support/qstring_printer.h"
#include "support/test_services.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// Googletest builds a fresh fixture for each test, so no toast, stored value or field text carries
// over from one test to the next. Within a single test the state does add up, which matters for
// the tests that loop over their cases.
class HomeSettingViewModelTest : public ::testing::Test {
 protected:
  // Every toast, as "kind:text"; a plain toast as "text:".
  QStringList toasts() const {
    // Success and Text have their own prefixes and every other kind falls through to "info:", an
    // Error toast included. A test that must tell Error from Info has to read toastsByKind itself,
    // as the one on the unwritable store does.
    QStringList shown;
    for (const auto& toast : services_.effects.toastsByKind) {
      const char* kind = toast.kind == ToastKind::Success ? "success:"
                         : toast.kind == ToastKind::Text  ? "text:"
                                                          : "info:";
      shown.append(QLatin1String(kind) + toast.text);
    }
    return shown;
  }
  LocalStorage& storage() { return services_.storage(); }

  // The order of these members matters: C++ initialises them from top to bottom, and model_,
  // storedToday_ and ports_ take what they need from services_. ports_ also takes storedToday_ and
  // localAddress_, so it must stay last. Destruction runs the other way, so services_ outlives its
  // users.
  test::TestServices services_;
  HomeSettingViewModel model_{services_.services()};
  StoredTodayLists storedToday_{services_.storage()};
  const QProperty<QString> localAddress_{QStringLiteral("127.0.0.1")};
  PortBindings ports_{services_.services(), storedToday_, localAddress_, nullptr};
};

TEST_F(HomeSettingViewModelTest, FirstStartStoresTheDefaultRangeAndBuildsItsRows) {
  model_.initializeSettings();
  // The store starts out empty, so these values can only have been written by initializeSettings()
  // itself; the fields checked next must agree with them.
  EXPECT_EQ(storage().getBeginPort(), "50000");
  EXPECT_EQ(storage().getPortNum(), "10");
  EXPECT_EQ(model_.beginPortController.text(), "50000");
  EXPECT_EQ(model_.limitCountryController.text(), "");

  const auto rows = model_.portUpdateUsed(true, ports_);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 10);
  EXPECT_EQ(rows->front().port, "50000");
  // The begin port counts as the first of the range, so ten ports from 50000 end at 50000 + 10 - 1
  // = 50009.
  EXPECT_EQ(rows->back().port, "50009");
  EXPECT_EQ(toasts(), QStringList{"success:Port Set succeeded"});
}

// One pair of typed values and what must come of it. A row with a toast is a refusal and leaves
// storedBegin and storedCount at their empty defaults, because the test reads them only for
// accepted rows.
struct RangeCase {
  const char* name;
  QString begin;
  QString count;
  std::optional<QString> toast;  // "kind:text"; none: the range is stored
  QString storedBegin{};
  QString storedCount{};
};

class PortRangeChecks : public HomeSettingViewModelTest,
                        public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PortRangeChecks, RefuseWhatTheEngineCannotServe) {
  // 40000 and 5 appear in no row of the table, so a refusal that still wrote to the store would
  // show up as a changed value, and so would an accepted range that was not written.
  storage().saveBeginPort("40000");
  storage().savePortNum("5");
  model_.beginPortController.setText(GetParam().begin);
  model_.portNumController.setText(GetParam().count);
  const auto rows = model_.portUpdateUsed(false, ports_);
  if (GetParam().toast) {
    EXPECT_FALSE(rows.has_value());
    EXPECT_EQ(toasts(), QStringList{*GetParam().toast});
    EXPECT_EQ(storage().getBeginPort(), "40000") << "nothing stored";
    EXPECT_EQ(storage().getPortNum(), "5") << "nothing stored";
  } else {
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(toasts(), QStringList{"success:Port Set succeeded"});
    EXPECT_EQ(storage().getBeginPort(), GetParam().storedBegin);
    EXPECT_EQ(storage().getPortNum(), GetParam().storedCount);
    // The fields are checked as well as the store because the two can start apart: with both
    // fields empty, the defaults 50000 and 10 must end up in the fields too.
    EXPECT_EQ(model_.beginPortController.text(), GetParam().storedBegin);
    EXPECT_EQ(model_.portNumController.text(), GetParam().storedCount);
    // The row count equals the port count only because nothing is bound in this store. A bound
    // port outside the new range would add a row, as RangeChangeKeepsBoundRowsOutsideIt shows.
    EXPECT_EQ(rows->size(), GetParam().storedCount.toInt());
    EXPECT_EQ(rows->front().port, GetParam().storedBegin);
  }
}

// The rows sit on both sides of each limit. The last port is begin + count - 1, so 65100 with 436
// ends at 65535 and is stored, while 437 would end at 65536 and is refused. The count of twenty
// nines does not fit a 64-bit integer; it must be reported as above 500 and not as a missing
// number.
INSTANTIATE_TEST_SUITE_P(
    Table, PortRangeChecks,
    ::testing::Values(
        RangeCase{"empty_takes_the_defaults", "", "", std::nullopt, "50000", "10"},
        RangeCase{"begin_1024", "1024", "10", "info:Start port not less than 1025!"},
        RangeCase{"begin_1025", "1025", "10", std::nullopt, "1025", "10"},
        RangeCase{"count_0", "20000", "0", "info:Please enter port num"},
        RangeCase{"count_500", "20000", "500", std::nullopt, "20000", "500"},
        RangeCase{"count_501", "20000", "501", "info:The port range cannot exceed 500!"},
        RangeCase{"count_too_long_to_read", "20000", "99999999999999999999",
                  "info:The port range cannot exceed 500!"},
        RangeCase{"last_65535", "65100", "436", std::nullopt, "65100", "436"},
        RangeCase{"last_65536", "65100", "437",
                  "text:The port you entered is occupied, please change another port to input!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSettingViewModelTest, AStoredCountOf0IsRefusedAtStartToo) {
  storage().saveBeginPort("20000");
  // "0" reads as a number, so initializeSettings() must not swap it for the default of 10 as it
  // does with text that is no number. The toast shows that the 0 got as far as the range check.
  storage().savePortNum("0");
  model_.initializeSettings();
  EXPECT_FALSE(model_.portUpdateUsed(true, ports_).has_value());
  EXPECT_EQ(toasts(), QStringList{"info:Please enter port num"});
}

TEST_F(HomeSettingViewModelTest, AStoredRangeThatIsNoNumberCountsAsAbsent) {
  const struct {
    const char* name;
    QString begin;
    QString count;
  } cases[] = {{"letters", "abc", "ten"},
               {"blank", " ", ""},
               {"too long to read", "99999999999999999999", "1.5"}};
  // All cases run on one fixture, and each pass leaves 50000 and 10 in the store. Both bad values
  // are therefore written again at the top of the pass, before initializeSettings() reads them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storage().saveBeginPort(c.begin);
    storage().savePortNum(c.count);
    // A new capture for each pass keeps the count of two log lines to this pass; one shared by all
    // the cases would count the earlier lines again.
    test::DebugCapture capture;
    model_.initializeSettings();
    EXPECT_EQ(storage().getBeginPort(), "50000");
    EXPECT_EQ(storage().getPortNum(), "10");
    EXPECT_EQ(capture.startingWith("[settings] stored ").size(), 2) << "the reason is logged";
    const auto rows = model_.portUpdateUsed(true, ports_);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 10);
    EXPECT_EQ(rows->front().port, "50000");
  }
}

// The old range is 50000 to 50002 and only 50001 is given an address. After the move to 60000 with
// a count of 2, the unbound 50000 and 50002 are gone, while 50001 stays beside the two new ports,
// so three rows come back for a count of 2.
TEST_F(HomeSettingViewModelTest, RangeChangeKeepsBoundRowsOutsideIt) {
  storage().saveBeginPort("50000");
  storage().savePortNum("3");
  storage().getPortForwardList();
  // The table is a temporary that ends with this statement, so the binding has to reach
  // portUpdateUsed() through the storage they share.
  StoredPortTable(storage(), services_.clock)
      .updatePortForwardList(kPortFromLine, "50001", QString("203.0.113.9"), std::nullopt,
                             std::nullopt);
  model_.beginPortController.setText("60000");
  model_.portNumController.setText("2");
  const auto rows = model_.portUpdateUsed(false, ports_);
  ASSERT_TRUE(rows.has_value());
  QStringList ports;
  for (const auto& row : *rows) ports.append(row.port);
  // The lists are compared with their order: the bound row that was kept comes before the new
  // range.
  EXPECT_EQ(ports, (QStringList{"50001", "60000", "60001"}));
}

// A typed country limit and its outcome. The stored text is compared only when saved is true; for
// a refusal the test expects the earlier value instead.
struct CountryCase {
  const char* name;
  QString typed;
  bool saved;
  QString stored;
};

class LimitCountrySave : public HomeSettingViewModelTest,
                         public ::testing::WithParamInterface<CountryCase> {};

TEST_P(LimitCountrySave, SavesKnownCodesNormalised) {
  // "XX" is neither in the list of countries nor expected by any row, so it shows both that a
  // refusal leaves the setting alone and that an empty limit really replaces it.
  storage().writeSetting(setting::kLimitCountry, "XX");
  const QList<CountryModel> countries = {{.code = "US", .name = "United States"},
                                         {.code = "JP", .name = "Japan"}};
  model_.limitCountryController.setText(GetParam().typed);
  model_.limitCountryUsed(countries);
  if (GetParam().saved) {
    // An empty limit has to be stored as an empty text: a removed setting would not compare equal
    // to "". The freeze time differs, as emptying it removes the setting.
    EXPECT_EQ(storage().readSetting(setting::kLimitCountry), GetParam().stored);
    EXPECT_EQ(model_.limitCountryController.text(), GetParam().stored);
    EXPECT_EQ(toasts(), QStringList{"success:Limit Country save succeeded"});
  } else {
    EXPECT_EQ(storage().readSetting(setting::kLimitCountry), "XX");
    // A refused text stays in the field exactly as typed; only a successful save rewrites it in
    // its normalised form.
    EXPECT_EQ(model_.limitCountryController.text(), GetParam().typed);
    EXPECT_EQ(toasts(), QStringList{"text:Save failed, please enter the country code correctly!"});
  }
}

// "us,US,jp" becomes US, US, JP in capitals and then loses the repeat, giving "US,JP". Blanks are
// not trimmed, so " JP" is no known code. "All" lifts the limit in any case of letters, but only
// when it stands alone. An empty part after a code is refused, whereas a lone comma counts as no
// limit.
INSTANTIATE_TEST_SUITE_P(Table, LimitCountrySave,
                         ::testing::Values(CountryCase{"mixed_case_repeats", "us,US,jp", true,
                                                       "US,JP"},
                                           CountryCase{"blank_after_comma", "US, JP", false, ""},
                                           CountryCase{"trailing_comma", "US,", false, ""},
                                           CountryCase{"empty_means_no_limit", "", true, ""},
                                           CountryCase{"all_means_no_limit", "All", true, ""},
                                           CountryCase{"all_in_any_case", "aLL", true, ""},
                                           CountryCase{"all_beside_a_code", "US,All", false, ""},
                                           CountryCase{"lone_comma", ",", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The settings pane's fields as the user types, the freeze time, and the
// launch-at-login switch.

struct EditCase {
  const char* name;
  // Only PortNumEdits reads this, because the limit on the count depends on the begin port. The
  // BeginPortEdits rows leave it empty.
  QString beginBefore;  // the begin port already in its field
  QString typed;
  QString shown;
};

class BeginPortEdits : public HomeSettingViewModelTest,
                       public ::testing::WithParamInterface<EditCase> {};

TEST_P(BeginPortEdits, KeepFiveDigitsOfAPort) {
  // The text is put into the field before the handler is called, so the check sees whether the
  // handler rewrote it or left it alone.
  model_.beginPortController.setText(GetParam().typed);
  model_.beginPortEdited(GetParam().typed);
  EXPECT_EQ(model_.beginPortController.text(), GetParam().shown);
}

// There are two different corrections. Five digits above 65535, such as 65536, turn into "0",
// while a sixth digit or any character that is no digit turns the whole field into "65535".
INSTANTIATE_TEST_SUITE_P(Table, BeginPortEdits,
                         ::testing::Values(EditCase{"empty", "", "", ""},
                                           EditCase{"a_port", "", "40000", "40000"},
                                           EditCase{"highest_port", "", "65535", "65535"},
                                           EditCase{"above_the_ports", "", "65536", "0"},
                                           EditCase{"five_nines", "", "99999", "0"},
                                           EditCase{"sixth_digit", "", "400001", "65535"},
                                           EditCase{"letter", "", "40a", "65535"},
                                           EditCase{"pasted_text", "", "port 8080", "65535"}),
                         [](const auto& info) { return std::string(info.param.name); });

class PortNumEdits : public HomeSettingViewModelTest,
                     public ::testing::WithParamInterface<EditCase> {};

TEST_P(PortNumEdits, KeepDigitsAndTheLastPortWithin65535) {
  // The begin port has to be in its field before portNumEdited() runs, since the handler compares
  // the count with it.
  model_.beginPortController.setText(GetParam().beginBefore);
  model_.portNumController.setText(GetParam().typed);
  model_.portNumEdited(GetParam().typed);
  EXPECT_EQ(model_.portNumController.text(), GetParam().shown);
}

// The count is capped at 65535 minus the begin port: 65000 leaves 535 and 60000 leaves 5535, also
// for a number too long to read. With an empty begin port nothing is compared, so 70000 stays, but
// a begin port of "0" does count and caps it at 65535. The limit of 500 plays no part while
// typing; portUpdateUsed() applies it on saving.
INSTANTIATE_TEST_SUITE_P(
    Table, PortNumEdits,
    ::testing::Values(EditCase{"fits", "65000", "535", "535"},
                      EditCase{"too_many_for_the_begin_port", "65000", "600", "535"},
                      EditCase{"letters_dropped", "50000", "1x0", "10"},
                      EditCase{"without_begin_port_not_compared", "", "70000", "70000"},
                      EditCase{"after_a_begin_port_reset_to_0", "0", "70000", "65535"},
                      EditCase{"too_long_to_read", "60000", "99999999999999999999", "5535"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeSettingViewModelTest, FreezeTimeKeepsDigitsAndIsStoredUntilEmptied) {
  model_.freezeTimeController.setText("12h");
  model_.freezeTimeEdited("12h");
  EXPECT_EQ(model_.freezeTimeController.text(), "12");
  model_.saveFreezeTime();
  EXPECT_EQ(storage().readSetting(setting::kFreezeTime), "12");
  EXPECT_EQ(toasts(), QStringList{"success:savesuccess"});

  // A second view model on the same services plays the next start: it shares the store but none of
  // the first one's fields, so the "12" must come from the store.
  HomeSettingViewModel next(services_.services());
  next.initializeSettings();
  EXPECT_EQ(next.freezeTimeController.text(), "12");
  next.freezeTimeController.clear();
  next.saveFreezeTime();
  EXPECT_FALSE(storage().readSetting(setting::kFreezeTime).has_value()) << "removed";
}

TEST_F(HomeSettingViewModelTest, ChosenLanguageIsStoredAndMarkedAtTheNextStart) {
  const SettingLanguageModel chinese = model_.languageList.value().at(1);
  model_.selectLanguage(chinese);
  // The choice must reach the language service once and at once, while the mark in the list waits
  // for the next start.
  ASSERT_EQ(services_.language.chosen.size(), 1);
  EXPECT_EQ(services_.language.chosen.front(), (TextLocale{"zh", "tw"}));
  ASSERT_TRUE(storage().getLanguageModel().has_value());
  EXPECT_EQ(storage().getLanguageModel()->name, QString::fromUtf8("中文繁體"));
  EXPECT_FALSE(model_.languageList.value().at(1).isSelected) << "marked only at start";

  HomeSettingViewModel next(services_.services());
  next.initializeSettings();
  // The first entry is checked too, so that exactly one of these two entries is marked and the
  // stored choice replaces a mark there instead of joining it.
  EXPECT_FALSE(next.languageList.value().at(0).isSelected);
  EXPECT_TRUE(next.languageList.value().at(1).isSelected);
}

// While the settings store cannot be written (here a folder stands where its
// file belongs), no save of the pane claims success: each says that the
// settings cannot be saved, once, whether the store's own notice or the save
// says it.
TEST(SettingsPaneSaves, OnAProfileThatCannotBeWrittenSayThatInsteadOfSuccess) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/KIVProxy/KIV_S5_Proxy.ini";
  // A folder at the file's own path makes every attempt to write the file fail, whatever rights
  // the user running the tests has. It must exist before TestServices is built on that path, which
  // is also why this test does without the fixture.
  ASSERT_TRUE(QDir().mkpath(path));
  test::TestServices services({.settingsFile = path});
  HomeSettingViewModel model(services.services());
  StoredTodayLists storedToday(services.storage());
  const QProperty<QString> localAddress{QStringLiteral("127.0.0.1")};
  PortBindings ports(services.services(), storedToday, localAddress, nullptr);
  const QList<CountryModel> countries = {{.code = "US", .name = "United States"}};
  // The order of the cases counts: the port range is saved again at the end to show that the
  // message comes back on a later save and is not given just once per run.
  const struct {
    const char* name;
    std::function<void()> save;
  } cases[] = {
      {"port range", [&] { (void)model.portUpdateUsed(false, ports); }},
      {"country limit",
       [&] {
         model.limitCountryController.setText("US");
         model.limitCountryUsed(countries);
       }},
      {"freeze time",
       [&] {
         model.freezeTimeController.setText("12");
         model.saveFreezeTime();
       }},
      {"port range again", [&] { (void)model.portUpdateUsed(false, ports); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.effects.toastsByKind.clear();
    c.save();
    // Exactly one toast rules out silence as well as the same failure being told twice, once by
    // the store and once by the save.
    ASSERT_EQ(services.effects.toastsByKind.size(), 1);
    EXPECT_EQ(services.effects.toastsByKind.front().kind, ToastKind::Error);
    EXPECT_EQ(services.effects.toastsByKind.front().text, "Settings cannot be saved: " + path);
  }
}

}  // namespace
}  // namespace kiv::ui
