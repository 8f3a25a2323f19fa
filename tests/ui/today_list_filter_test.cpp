// The today tab's search: the stored today entries narrowed by the filter
// bar's texts, in the list's default order, with the toast that says how
// the search went.
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/today_list_part.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

// A fixed present: the clock is pinned to it and the entries' bind times count back from it, so
// ages don't drift while the test runs.
constexpr qint64 kFilterNow = 1'800'000'000;

// An empty text asks for nothing, so a case names just the fields it filters by.
struct Texts {
  const char* country = "";
  const char* state = "";
  const char* city = "";
  const char* isp = "";
  const char* zip = "";
  const char* startIp = "";
  const char* endIp = "";
};

struct FilterCase {
  const char* name;
  Texts texts;
  QStringList shown;
  // The toast's text, or none.
  const char* toast;
};

// gtest finds this by argument type, so it must stay in the namespace of FilterCase. A failure
// then prints the case's name.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

// The bind time is stored as decimal text: age 100 gives "1799999900".
TodayListModel entry(const char* ip, qint64 age, const char* country, const char* state,
                     const char* city, const char* postal, const char* isp, const char* name) {
  TodayListModel e;
  e.ip = QString::fromLatin1(ip);
  e.bind_time = QString::number(kFilterNow - age);
  e.country = QString::fromLatin1(country);
  e.state = QString::fromLatin1(state);
  e.city = QString::fromLatin1(city);
  e.postal = QString::fromLatin1(postal);
  e.isp = QString::fromLatin1(isp);
  e.name = QString::fromLatin1(name);
  e.status = QStringLiteral("Online");
  return e;
}

class TodayListSearch : public HomePageControllerTest,
                        public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TodayListSearch, NarrowsTheStoredEntries) {
  const FilterCase& c = GetParam();
  HomePageController* controller = start();
  storeSignIn();
  PartProbe::markSignedIn(*controller->account, true);
  services_.clock.pinned = kFilterNow;
  // The ages set the expected order, newest first. The last entry is 90000 s old, more than a day
  // (86400 s), and no case shows it, not even range_from_a_start, whose range its address fits.
  // The blank after the second "US" is there for the country case.
  storage().updateTodayList({
      entry("10.0.0.5", 100, "US", "New York", "NYC", "10001", "Verizon Telecom", "Verizon"),
      entry("10.0.0.9", 200, "US ", "Texas", "Austin", "73301", "AT&T", "ATT"),
      entry("11.0.0.1", 300, "DE", "Berlin", "Berlin", "10115", "Deutsche Telekom", "DTAG"),
      entry("10.0.0.7", 90000, "US", "Texas", "Austin", "73301", "AT&T", "ATT"),
  });
  HomeSearchViewModel& s = *controller->homeSearchViewModel;
  s.lineListPicker.countryController.setText(c.texts.country);
  s.lineListPicker.stateController.setText(c.texts.state);
  s.lineListPicker.cityController.setText(c.texts.city);
  s.lineListPicker.ispController.setText(c.texts.isp);
  s.lineListPicker.zipController.setText(c.texts.zip);
  s.lineListPicker.startIpController.setText(c.texts.startIp);
  s.lineListPicker.endIpController.setText(c.texts.endIp);
  // Drops toasts from the setup, so the check below sees those of this search alone.
  effects_.toasts.clear();

  // Reads the texts set above and has the list ready on return, so no wait follows.
  controller->ispProxyFilterViewModel->reloadTodayList();
  QStringList shown;
  for (const auto& e : controller->today->todayList().value()) shown.append(e.ip);
  // Compares the order too, not just which addresses are shown.
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(effects_.toasts, c.toast ? QStringList{c.toast} : QStringList{});
  // The filter keeps the country as typed: "us" stays "us" though it matches "US" and "US ".
  EXPECT_EQ(controller->today->todayListFilter().value().country,
            QString::fromLatin1(c.texts.country));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TodayListSearch,
    ::testing::Values(
        FilterCase{"nothing_asked", {}, {"10.0.0.5", "10.0.0.9", "11.0.0.1"}, nullptr},
        FilterCase{"country_ignores_case_and_blanks",
                   {.country = "us"},
                   {"10.0.0.5", "10.0.0.9"},
                   "Search success: 2"},
        FilterCase{"state_contains", {.state = "york"}, {"10.0.0.5"}, "Search success: 1"},
        FilterCase{
            "isp_in_name_or_isp", {.isp = "tel"}, {"10.0.0.5", "11.0.0.1"}, "Search success: 2"},
        FilterCase{"zip_exact", {.zip = "1000"}, {}, "No matching IP found"},
        FilterCase{"range_from_a_start",
                   {.startIp = "10.0.0.6"},
                   {"10.0.0.9", "11.0.0.1"},
                   "Search success: 2"},
        FilterCase{"range_ends_swap",
                   {.startIp = "10.0.0.9", .endIp = "10.0.0.1"},
                   {"10.0.0.5", "10.0.0.9"},
                   "Search success: 2"},
        FilterCase{"range_without_an_address",
                   {.startIp = "10.0.0", .endIp = "300.1.1.1"},
                   {},
                   "Please enter valid search criteria"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kiv::ui
