// The two extraction links as texts: defaults, each filter value, billing
// mode and auth lock, and typed values that must not change the query.
#include <gtest/gtest.h>

#include "pages/home/viewmodel/extraction_links.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

// The part both links share; the cases below spell out only what follows it, from the question
// mark on.
const QString kBase = "http://127.0.0.1:10456/api/batch_get_ip";

// Sets just the port, count and format and leaves the location and the address range unset, so
// each case's edit shows only its own effect. The port differs from the default of 50000, which
// makes a wrongly applied default visible.
FilterModel withPortCountFormat() {
  FilterModel filter;
  filter.port = "30000";
  filter.num = "10";
  filter.format = "txt";
  return filter;
}

// One row of the table: edit changes a fresh filter, and the two queries are the exact texts
// expected from the API link and the auto link for the same filter and origin.
struct LinkCase {
  const char* name;
  std::function<void(FilterModel&)> edit;
  LinkOrigin origin;
  QString apiQuery;
  QString autoQuery;
};

TEST(ExtractionLinks, TextsFollowTheFilterAndTheBillingMode) {
  const LinkOrigin ip{.host = "127.0.0.1", .ipBilling = true};
  const LinkOrigin traffic{.host = "127.0.0.1", .ipBilling = false};
  // The lock disagrees with the billing mode on purpose: traffic billing alone gives auth=1, and
  // the lock of "0" must win in the auto link while the API link still says auth=1.
  const LinkOrigin trafficLockedToIp{.host = "127.0.0.1", .ipBilling = false, .authLock = "0"};
  // What unset location fields become, in the fixed order the links use; the comparison is on
  // whole texts, so a changed order fails too.
  const QString randoms = "&country=random&state=random&city=random&isp=random&zip=random";
  const std::vector<LinkCase> cases = {
      {"empty location", [](FilterModel&) {}, ip, "?num=10" + randoms + "&t=txt&port=30000&auth=0",
       "?num=10" + randoms + "&t=txt&port=30000&auth=0"},
      {"every location value",
       [](FilterModel& f) {
         f.country = "US";
         f.state = "CA";
         f.city = "losangeles";
         f.isp = "att";
         f.zip = "90001";
       },
       ip, "?num=10&country=US&state=CA&city=losangeles&isp=att&zip=90001&t=txt&port=30000&auth=0",
       "?num=10&country=US&state=CA&city=losangeles&isp=att&zip=90001&t=txt&port=30000&auth=0"},
      {"missing port, count and format take defaults",
       [](FilterModel& f) {
         // An absent port becomes 50000, an empty count 10 and an absent format txt. The last two
         // equal the fixture's values, but they are cleared here, so they can only come from the
         // defaults.
         f.port.reset();
         f.num = "";
         f.format.reset();
       },
       ip, "?num=10" + randoms + "&t=txt&port=50000&auth=0",
       "?num=10" + randoms + "&t=txt&port=50000&auth=0"},
      {"an empty format stays empty and a count of 0 is sent",
       [](FilterModel& f) {
         // Empty and absent differ for the format: reset gives t=txt, while an empty text gives a
         // bare t=. For the count it is the empty text that takes the default, and "0" is sent as
         // typed.
         f.format = "";
         f.num = "0";
       },
       ip, "?num=0" + randoms + "&t=&port=30000&auth=0",
       "?num=0" + randoms + "&t=&port=30000&auth=0"},
      {"traffic billing", [](FilterModel&) {}, traffic,
       "?num=10" + randoms + "&t=txt&port=30000&auth=1",
       "?num=10" + randoms + "&t=txt&port=30000&auth=1"},
      {"a running loop keeps its auth", [](FilterModel&) {}, trafficLockedToIp,
       "?num=10" + randoms + "&t=txt&port=30000&auth=1",
       "?num=10" + randoms + "&t=txt&port=30000&auth=0"},
      {"start address without an end: only the auto link carries it",
       [](FilterModel& f) { f.startIp = "10.0.0.1"; }, ip,
       "?num=10" + randoms + "&t=txt&port=30000&auth=0",
       "?num=10" + randoms + "&t=txt&port=30000&auth=0&startip=10.0.0.1"},
      {"both range ends",
       [](FilterModel& f) {
         // The range goes after auth and into the auto link only; the API link is the same as
         // without a range.
         f.startIp = "10.0.0.1";
         f.endIp = "10.0.0.9";
       },
       ip, "?num=10" + randoms + "&t=txt&port=30000&auth=0",
       "?num=10" + randoms + "&t=txt&port=30000&auth=0&startip=10.0.0.1&endip=10.0.0.9"},
      {"typed texts cannot add keys or cut the query",
       [](FilterModel& f) {
         // Unescaped, this would add a second port key; it must arrive as a%26port%3D1, still one
         // city value.
         f.city = "a&port=1";
         // A raw # would start the URL's fragment and cut off every key after state.
         f.state = "x#y";
         // The space must become %20, not a plus sign, and the percent sign itself %25, or it
         // could be read as the start of an escape.
         f.zip = "1 2?%";
       },
       ip,
       "?num=10&country=random&state=x%23y&city=a%26port%3D1&isp=random&zip=1%202%3F%25&t=txt"
       "&port=30000&auth=0",
       "?num=10&country=random&state=x%23y&city=a%26port%3D1&isp=random&zip=1%202%3F%25&t=txt"
       "&port=30000&auth=0"},
      {"a hyphenated city and dotted codes pass unchanged",
       [](FilterModel& f) { f.city = "winston-salem_x.y~z"; }, ip,
       "?num=10&country=random&state=random&city=winston-salem_x.y~z&isp=random&zip=random"
       "&t=txt&port=30000&auth=0",
       "?num=10&country=random&state=random&city=winston-salem_x.y~z&isp=random&zip=random"
       "&t=txt&port=30000&auth=0"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew in each round, so one case's edit cannot leak into the next.
    FilterModel filter = withPortCountFormat();
    c.edit(filter);
    EXPECT_EQ(composeApiLink(filter, c.origin), kBase + c.apiQuery);
    EXPECT_EQ(composeAutoProxyLink(filter, c.origin), kBase + c.autoQuery);
  }
}

TEST(ExtractionLinks, HostIsTheEnginesAddress) {
  const LinkOrigin lan{.host = "192.168.1.20", .ipBilling = true};
  // Only the host follows the origin; the port and path stay fixed. The closing ampersand pins the
  // count to exactly 10, since num=100 would not match.
  EXPECT_TRUE(composeApiLink(withPortCountFormat(), lan)
                  .startsWith("http://192.168.1.20:10456/api/batch_get_ip?num=10&"));
}

}  // namespace
}  // namespace kiv::ui
