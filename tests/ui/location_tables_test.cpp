// The repository's table algorithms: postal codes, ISPs, line lists and the
// batch audit, on the shapes the provider may answer.
#include <gtest/gtest.h>

#include <QStringList>

#include "http/location_tables.h"

namespace kiv::ui {
namespace {

using location_tables::batchAuditLines;
using location_tables::ispTable;
using location_tables::lineList;
using location_tables::postalTable;
using location_tables::postalTableJson;

// Builds a structured value from the text. The cases that write Json("...") directly make a string
// value instead, which is how they stand for an answer that carries JSON inside a text.
Json json(const char* text) { return Json::parse(text); }

// "KEY:a,b|KEY2:" for compact expectations.
template <typename Record>
QString describe(const KeyedLists<Record>& table) {
  // Reads just the name of a record, so postal and ISP tables could share it. A key with an empty
  // list still prints as "US:", which lets an expectation tell a kept key from an absent one; a
  // table without keys gives "".
  QStringList parts;
  for (const auto& [key, list] : table) {
    QStringList names;
    for (const auto& record : list) names.append(record.name);
    parts.append(key + ":" + names.join(','));
  }
  return parts.join('|');
}

// The cases fix three rules. A bare list lands under the key "__all__"; repeats are dropped within
// one key but not across keys; and input of an unusable type gives an empty table rather than an
// error. For objects the first usable field wins in the order postal, zip, name, so
// {"postal":"1","zip":"2"} yields 1.
TEST(PostalTable, Shapes) {
  const struct {
    const char* name;
    Json data;
    QString expected;
  } cases[] = {
      {"bare list", json(R"(["10001","10002"])"), "__all__:10001,10002"},
      {"map of lists", json(R"({"US":["10001"],"DE":["10115"]})"), "US:10001|DE:10115"},
      {"repeated text under one key", json(R"({"US":["10001","10001"]})"), "US:10001"},
      {"same text under two keys", json(R"({"US":["1"],"CA":["1"]})"), "US:1|CA:1"},
      {"postal null, zip text", json(R"({"US":[{"postal":null,"zip":"10001"}]})"), "US:10001"},
      {"postal before zip before name",
       json(R"({"US":[{"postal":"1","zip":"2","name":"3"},{"zip":"4","name":"5"},{"name":"6"}]})"),
       "US:1,4,6"},
      {"number element", json(R"({"US":[94016]})"), "US:94016"},
      {"number under postal", json(R"({"US":[{"postal":94016}]})"), "US:94016"},
      {"empty and odd elements skipped", json(R"({"US":["",null,true,[],{},{"postal":""}]})"),
       "US:"},
      {"value not a list", json(R"({"US":"10001","CA":null})"), "US:|CA:"},
      {"JSON text of a list", Json("[\"7\"]"), "__all__:7"},
      {"JSON text of a map", Json("{\"US\":[\"8\"]}"), "US:8"},
      {"text that is not JSON", Json("not json"), ""},
      {"null", Json(nullptr), ""},
      {"number", Json(5), ""},
  };
  for (const auto& c : cases) {
    // A non-fatal check, so one wrong shape does not hide the results of the shapes after it; the
    // case name tells them apart.
    EXPECT_EQ(describe(postalTable(c.data)), c.expected) << c.name;
  }
}

TEST(PostalTable, StoredFormHoldsNameObjects) {
  // One code is a plain text and the other sits under "zip", yet both are stored as {"name":...}.
  // DE has no codes and keeps its key, and US stays ahead of DE, so the order is the answer's and
  // not alphabetical.
  const auto table = postalTable(json(R"({"US":["10001",{"zip":"10002"}],"DE":[]})"));
  EXPECT_EQ(model_json::dump(postalTableJson(table)),
            R"({"US":[{"name":"10001"},{"name":"10002"}],"DE":[]})");
  EXPECT_EQ(model_json::dump(postalTableJson({})), "{}");
}

// Stricter than the postal table: a bare number in the list is skipped, while a number under "isp"
// is taken as text, so [7,"Verizon"] gives Verizon and {"isp":5} gives 5. An object without a
// usable "isp" is dropped, and "name" is not a substitute.
TEST(IspTable, Shapes) {
  const struct {
    const char* name;
    Json data;
    // No value means the answer was not a table at all, such as a list or a number. An empty text
    // means a valid table without keys, which is what null gives.
    std::optional<QString> expected;
  } cases[] = {
      {"map of lists", json(R"({"US":[{"isp":"Comcast"},"AT&T"],"DE":["Telekom"]})"),
       "US:Comcast,AT&T|DE:Telekom"},
      {"number element skipped", json(R"({"US":[7,"Verizon"]})"), "US:Verizon"},
      {"repeated text under one key", json(R"({"US":["Verizon",{"isp":"Verizon"}]})"),
       "US:Verizon"},
      {"isp not a text", json(R"({"US":[{"isp":5}]})"), "US:5"},
      {"isp null or missing", json(R"({"US":[{"isp":null},{"name":"x"}]})"), "US:"},
      {"value not a list", json(R"({"US":{"isp":"x"}})"), "US:"},
      {"JSON text of a map", Json("{\"US\":[\"Cox\"]}"), "US:Cox"},
      {"null", Json(nullptr), ""},
      {"list", json(R"(["Cox"])"), std::nullopt},
      {"JSON text of a list", Json("[\"Cox\"]"), std::nullopt},
      {"text that is not JSON", Json("nope"), std::nullopt},
      {"number", Json(3), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto table = ispTable(c.data);
    // Fatal because the code below dereferences both optionals; past this point they are either
    // both set or both empty.
    ASSERT_EQ(table.has_value(), c.expected.has_value()) << c.name;
    if (!table) continue;
    QStringList parts;
    for (const auto& [key, list] : *table) {
      QStringList names;
      for (const auto& isp : list) {
        // An ISP has no separate code in these answers, so its text must fill both fields.
        EXPECT_EQ(isp.code, isp.name) << c.name;
        names.append(isp.name);
      }
      parts.append(key + ":" + names.join(','));
    }
    EXPECT_EQ(parts.join('|'), *c.expected) << c.name;
  }
}

// Country and serial stay fixed, so the audit cases differ in the address and the number of lines
// alone.
LineModel line(const QString& ip) { return LineModel{.ip = ip, .country = "US", .sn = "s"}; }

TEST(LineList, OnlyAListGivesLines) {
  EXPECT_TRUE(lineList(json(R"({"ip":"1.2.3.4"})")).isEmpty());
  EXPECT_TRUE(lineList(Json(nullptr)).isEmpty());
  // Here a JSON text is not unpacked, unlike in the postal and ISP tables, where "[\"7\"]" inside
  // a text is read as a list.
  EXPECT_TRUE(lineList(Json("[]")).isEmpty()) << "a text is not a list";
  const auto lines = lineList(
      json(R"([{"ip":"1.1.1.1","country":"US","city":"NY","sn":"s","server":"v","state":"NY"}])"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].ip, "1.1.1.1");
}

TEST(BatchAudit, ReportsShortAnswersAndRepeatedAddresses) {
  const struct {
    const char* name;
    QList<LineModel> lines;
    int requested;
    QStringList expected;
  } cases[] = {
      {"complete and distinct", {line("1.1.1.1"), line("2.2.2.2")}, 2, {}},
      {"short",
       {line("1.1.1.1")},
       3,
       {"[BatchgetLineListRequest] WARNING: returned 1 < requested 3"}},
      {"repeated addresses",
       {line("1.1.1.1"), line("2.2.2.2"), line("1.1.1.1"), line("2.2.2.2"), line("2.2.2.2")},
       5,
       {"[BatchgetLineListRequest] duplicate IPs=2",
        "[BatchgetLineListRequest] dup ip=1.1.1.1, count=2",
        "[BatchgetLineListRequest] dup ip=2.2.2.2, count=3"}},
      {"empty addresses are not counted", {line(""), line("")}, 2, {}},
      {"more than asked for", {line("1.1.1.1"), line("2.2.2.2")}, 1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(batchAuditLines(c.lines, c.requested), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kiv::ui
