// The session map's rule of one line, one port, kept through its indexes:
// after any sequence of bindings and frees, exactly the expected ports stay.
#include "Proxy/session_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kiv::engine::proxy::Session;
using kiv::engine::proxy::SessionTable;

// Gives a session known by its serial, with `IpType` left at its default, unlike staticIp().
// Callers that name no address all share one, so their cases also show that equal addresses alone
// do not make one line displace another.
Session line(int port, std::string serial, std::string address = "10.0.0.1") {
  Session session;
  session.Port = port;
  session.Sn = std::move(serial);
  session.ClientIp = std::move(address);
  return session;
}

// Marked by `IpType` 1 and left without a serial, which is why such ports stand with "" in the
// expected lists.
Session staticIp(int port, std::string address) {
  Session session;
  session.Port = port;
  session.ClientIp = std::move(address);
  session.IpType = 1;
  return session;
}

// One step: bind a session, or free a port (no session given).
struct Step {
  int port;
  // When a session is given, its own `Port` decides where it is bound and the step's `port` is not
  // read, so the cases keep the two equal.
  std::optional<Session> session;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::pair<int, std::string>> expected;  // port and serial, in port order
};

// In the case of a port bound again, port 1 holds A, then B, and then A goes to port 2. B must
// stay on port 1, so the rebind has to drop A's link to that port; a stale link would make the
// last step throw B out.
const Case kCases[] = {
    {"a line moved to another port leaves the first",
     {{1, line(1, "A")}, {2, line(2, "A")}},
     {{2, "A"}}},
    {"lines that share an exit address both stay",
     {{1, line(1, "A", "9.9.9.9")}, {2, line(2, "B", "9.9.9.9")}},
     {{1, "A"}, {2, "B"}}},
    {"a port bound again keeps only its new line",
     {{1, line(1, "A")}, {1, line(1, "B")}, {2, line(2, "A")}},
     {{1, "B"}, {2, "A"}}},
    {"a freed port is not displaced later",
     {{1, line(1, "A")}, {1, std::nullopt}, {2, line(2, "A")}},
     {{2, "A"}}},
    {"a port rebound to another line is not displaced by its old line",
     {{1, line(1, "A")}, {1, line(1, "B")}, {2, line(2, "A")}, {3, line(3, "B")}},
     {{2, "A"}, {3, "B"}}},
    {"a static IP displaces whatever is bound to its address",
     {{1, line(1, "A", "1.2.3.4")}, {2, staticIp(2, "5.6.7.8")}, {3, staticIp(3, "1.2.3.4")}},
     {{2, ""}, {3, ""}}},
    {"a line displaces only its serial, not an address",
     {{1, staticIp(1, "1.2.3.4")}, {2, line(2, "A", "1.2.3.4")}},
     {{1, ""}, {2, "A"}}},
    {"a line without a serial displaces the others without one",
     {{1, staticIp(1, "1.2.3.4")}, {2, line(2, "A")}, {3, line(3, "")}},
     {{2, "A"}, {3, ""}}},
};

class SessionTableCases : public ::testing::TestWithParam<Case> {};

TEST_P(SessionTableCases, KeepsOneLineOnOnePort) {
  SessionTable table;
  for (const Step& step : GetParam().steps) {
    if (step.session) {
      table.bind(*step.session);
    } else {
      table.erase(step.port);
    }
  }
  std::vector<std::pair<int, std::string>> kept;
  for (const auto& [port, session] : table) {
    EXPECT_EQ(session.Port, port);
    // Compares pointers: the lookup has to lead to the very element the iteration gives, not to an
    // equal copy.
    ASSERT_EQ(table.find(port), &session);
    kept.emplace_back(port, session.Sn);
  }
  // Vector equality checks the order too, so the table has to iterate by ascending port.
  EXPECT_EQ(kept, GetParam().expected);
  EXPECT_EQ(table.size(), GetParam().expected.size());
}

INSTANTIATE_TEST_SUITE_P(SessionTable, SessionTableCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores here, and the
                           // names must still differ after the replacement.
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// A thousand ports bound, every other one freed, the rest moved: the table
// ends with exactly the moved lines (the indexes follow every change).
TEST(SessionTable, ManyBindingsAndFreesLeaveExactlyTheMovedLines) {
  SessionTable table;
  for (int port = 1; port <= 1000; ++port) table.bind(line(port, "S" + std::to_string(port)));
  // The result tells whether the port was bound, so freeing port 2 a second time gives false.
  for (int port = 2; port <= 1000; port += 2) EXPECT_TRUE(table.erase(port));
  EXPECT_FALSE(table.erase(2));
  // Port 1 with serial S1 moves to 1001, and so on up to 999, which moves to 1999. No port is
  // freed explicitly here; the repeated serial alone has to displace the old binding.
  for (int port = 1; port <= 1000; port += 2) {
    table.bind(line(port + 1000, "S" + std::to_string(port)));
  }
  ASSERT_EQ(table.size(), 500u);
  for (int port = 1; port <= 1000; port += 2) {
    EXPECT_EQ(table.find(port), nullptr) << port;
    const Session* moved = table.find(port + 1000);
    ASSERT_NE(moved, nullptr) << port;
    EXPECT_EQ(moved->Sn, "S" + std::to_string(port));
  }
  table.clear();
  EXPECT_TRUE(table.empty());
  // S1 was last bound to port 1001, so an index entry that outlived the clear would show up with
  // this serial.
  table.bind(line(7, "S1"));
  EXPECT_EQ(table.size(), 1u) << "nothing of before the clear is displaced";
}

}  // namespace
