// The home controller's line list against the stand-in's line-resource API:
// the criteria it sends, the completed IP range, and what each kind of answer
// does to the list.
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/line_list_part.h"
#include "support/debug_capture.h"
#include "support/full_backlog_listener.h"
#include "support/home_controller_fixture.h"
#include "support/part_probe.h"
#include "support/qstring_printer.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;

// A server on loopback that resets every connection once the request has
// arrived: a connection broken in the middle of the exchange.
class ResettingServer {
 public:
  ResettingServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* peer = server_.nextPendingConnection()) {
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
          const linger reset{1, 0};
          ::setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                       sizeof reset);
          peer->abort();
          peer->deleteLater();
        });
      }
    });
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

 private:
  QTcpServer server_;
};

// Points the line-resource API somewhere else while it lives.
class LineApiElsewhere {
 public:
  LineApiElsewhere(const LineApiElsewhere&) = delete;
  LineApiElsewhere& operator=(const LineApiElsewhere&) = delete;
  explicit LineApiElsewhere(const std::string& url) : saved_(std::getenv("KIV_LINE_API_URL")) {
    ::setenv("KIV_LINE_API_URL", url.c_str(), 1);
  }
  ~LineApiElsewhere() { ::setenv("KIV_LINE_API_URL", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

struct OctetCase {
  const char* text;
  std::optional<int> expected;
};

TEST(ExtractFirstOctet, ReadsOnlyDottedQuads) {
  const OctetCase cases[] = {{"10.1.2.3", 10},  {"0.0.0.0", 0},    {"255.1.1.1", 255},
                             {"256.1.1.1", {}}, {"10.1.2", {}},    {"10.1.2.3.4", {}},
                             {"", {}},          {"abc.1.1.1", {}}, {"-1.2.3.4", {}}};
  for (const auto& c : cases) {
    EXPECT_EQ(LineListPart::_extractFirstOctet(c.text), c.expected) << c.text;
  }
}

class LineList : public HomePageControllerTest {
 protected:
  // Signed in as far as the line list is concerned, without the automatic
  // sign-in's own requests running alongside.
  HomePageController* signedInController() {
    storeSignIn();
    storage().saveIsLogin(false);
    auto* controller = start();
    PartProbe::markSignedIn(*controller->account, true);
    provider_.standin().requestLog().clear();
    return controller;
  }

  // Requests the list and waits for the request and its callbacks.
  void fetch(HomePageController* controller, const FilterModel& filter = {}) {
    bool done = false;
    controller->lines->MaingetLineListRequest(filter, false, {}, {}, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }

  void setLineList(standin::LineListSettings settings) {
    provider_.standin().controls().setLineListSettings(settings);
  }
};

struct RangeCase {
  const char* name;
  QString start;
  QString end;
  std::string sentStart;
  std::string sentEnd;
};

class RangeCompletion : public LineList, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeCompletion, HalfGivenRangesCoverTheFirstOctet) {
  auto* controller = signedInController();
  FilterModel filter;
  filter.country = "US";
  filter.startIp = GetParam().start;
  filter.endIp = GetParam().end;
  fetch(controller, filter);
  const auto entry = provider_.requestFor("/v2/get_line_list");
  ASSERT_TRUE(entry.has_value());
  const auto& form = (*entry)["form"];
  EXPECT_EQ(form.value("startip", "?"), GetParam().sentStart);
  EXPECT_EQ(form.value("endip", "?"), GetParam().sentEnd);
  EXPECT_EQ(form.value("country", "?"), "US");
  EXPECT_EQ(form.value("num", "?"), "100");
  EXPECT_EQ(controller->lines->proxyListFilter().value().startIp, std::nullopt)
      << "the filter is untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RangeCompletion,
    ::testing::Values(RangeCase{"start_only", "10.1.2.3", "", "10.1.2.3", "10.255.255.255"},
                      RangeCase{"end_only", "", "172.16.0.9", "172.0.0.0", "172.16.0.9"},
                      RangeCase{"octets_differ", "10.0.0.1", "11.0.0.1", "", ""},
                      RangeCase{"same_octet", "10.0.0.1", "10.9.9.9", "10.0.0.1", "10.9.9.9"},
                      RangeCase{"no_range", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineList, FullPageIsIncompleteAndEveryLineGetsADrawnPing) {
  auto* controller = signedInController();
  setLineList({.fixedCount = 100});
  fetch(controller);
  ASSERT_EQ(controller->lines->lineList().value().size(), 100);
  EXPECT_FALSE(controller->lines->isLineListComplete().value());
  for (const LineModel& line : controller->lines->lineList().value()) {
    const int ping = line.ping.value_or("0").toInt();
    EXPECT_GE(ping, 30);
    EXPECT_LE(ping, 98);
  }

  setLineList({.fixedCount = 99});
  fetch(controller);
  EXPECT_EQ(controller->lines->lineList().value().size(), 99);
  EXPECT_TRUE(controller->lines->isLineListComplete().value());
}

TEST_F(LineList, EmptyAnswerEmptiesTheListWithoutAToast) {
  auto* controller = signedInController();
  fetch(controller);
  ASSERT_FALSE(controller->lines->lineList().value().isEmpty());
  setLineList({.fault = standin::LineListFault::EmptyData});
  effects_.toasts.clear();
  fetch(controller);
  EXPECT_TRUE(controller->lines->lineList().value().isEmpty());
  EXPECT_TRUE(controller->lines->isLineListComplete().value());
  EXPECT_TRUE(effects_.toasts.isEmpty());
}

TEST_F(LineList, RefusalEmptiesTheListAndSaysSo) {
  auto* controller = signedInController();
  fetch(controller);
  ASSERT_FALSE(controller->lines->lineList().value().isEmpty());
  setLineList({.fault = standin::LineListFault::CodeMinusOne});
  std::optional<int> seenCode;
  bool done = false;
  controller->lines->MaingetLineListRequest(
      {}, false, {}, [&](int code, const QString&) { seenCode = code; }, [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(seenCode, -1);
  EXPECT_TRUE(controller->lines->lineList().value().isEmpty());
  EXPECT_TRUE(effects_.toasts.contains(trKey("No matching IP found")));
}

// No list came: the shown one says nothing wrong, so it stays, and the
// request layer's message says why ("No matching IP found" is for a provider
// that answered with no line).
TEST_F(LineList, ATransportFailureKeepsTheShownListAndSaysWhy) {
  auto* controller = signedInController();
  fetch(controller);
  const QList<LineModel> shown = controller->lines->lineList().value();
  ASSERT_FALSE(shown.isEmpty());
  const struct {
    const char* name;
    std::function<void()> breakIt;
  } cases[] = {
      {"an answer that is no JSON",
       [&] { setLineList({.fault = standin::LineListFault::NotJson}); }},
      {"the provider is down", [&] { provider_.standin().stop(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    effects_.errors.clear();
    effects_.toasts.clear();
    fetch(controller);
    EXPECT_EQ(controller->lines->lineList().value().size(), shown.size());
    EXPECT_EQ(controller->lines->lineList().value().front().ip, shown.front().ip);
    EXPECT_EQ(effects_.errors.size(), 1) << effects_.errors.join('\n').toStdString();
    EXPECT_FALSE(effects_.toasts.contains(trKey("No matching IP found")));
  }
}

// What each kind of answer leaves in the list and what it says: an answer
// far larger than asked for is cut to the count asked, and a broken
// connection keeps the list and says to look at the network, once (the
// request layer adds no overlay of its own).
TEST_F(LineList, WhatAnAnswerLeavesAndWhatItSays) {
  auto* controller = signedInController();
  fetch(controller);
  ASSERT_EQ(controller->lines->lineList().value().size(), 100);
  ResettingServer resetting;
  const QString network = trKey("Network exception, please check your network!");
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::string lineApi;  // where the request goes; empty: the stand-in
    bool keepsShown;
    QStringList errors;
    QString logged;  // a line the part writes; empty: none expected
  } cases[] = {
      {"100,000 lines for 100",
       [&] { setLineList({.fixedCount = 100000}); },
       "",
       false,
       {},
       "[MaingetLineListRequest] answer held 100000 lines for 100 asked; 99900 left out"},
      {"the connection is reset", [] {}, resetting.url(), true, {network}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<LineModel> shown = controller->lines->lineList().value();
    test::DebugCapture log;
    effects_.errors.clear();
    c.prepare();
    {
      std::optional<LineApiElsewhere> elsewhere;
      if (!c.lineApi.empty()) elsewhere.emplace(c.lineApi);
      bool done = false;
      controller->lines->MaingetLineListRequest({}, false, {}, {}, [&] { done = true; });
      ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    }
    const QList<LineModel> kept = controller->lines->lineList().value();
    ASSERT_EQ(kept.size(), 100);
    EXPECT_EQ(kept.front().ip == shown.front().ip, c.keepsShown);
    EXPECT_EQ(effects_.errors, c.errors);
    if (!c.logged.isEmpty()) {
      EXPECT_EQ(log.startingWith(c.logged), QStringList{c.logged});
    }
    setLineList({});
  }
}

// A time-out is asked again at once, with the filter of that moment, until
// an answer comes; it shows nothing of its own.
TEST_F(LineList, ATimeOutIsAskedAgainUntilLinesCome) {
  services_.http().setConnectTimeout(200ms);
  auto* controller = signedInController();
  test::DebugCapture log;
  // Kept until the end: a repeat still on its way there must time out, not
  // be refused.
  test::FullBacklogListener nobodyAnswers;
  {
    const LineApiElsewhere elsewhere("http://127.0.0.1:" + std::to_string(nobodyAnswers.port()));
    controller->lines->MaingetLineListRequest({});
    ASSERT_TRUE(waitUntil([&] {
      return log.startingWith("[MaingetLineListRequest] time-out, asking again").size() >= 2;
    }));
  }
  // A later repeat reaches the provider again.
  EXPECT_TRUE(waitUntil([&] { return controller->lines->lineList().value().size() == 100; }));
  EXPECT_TRUE(effects_.errors.isEmpty()) << effects_.errors.join('|').toStdString();
}

TEST_F(LineList, RateLimitIsAskedAgainUntilLinesCome) {
  delays().rateLimitRetryMs = 100;
  auto* controller = signedInController();
  fetch(controller);
  const int before = controller->lines->lineList().value().size();
  ASSERT_GT(before, 0);
  setLineList({.fault = standin::LineListFault::RateLimited});
  fetch(controller);
  EXPECT_EQ(controller->lines->lineList().value().size(), before) << "kept while rate limited";
  ASSERT_TRUE(waitUntil([&] { return countOf("/v2/get_line_list") >= 3; }));
  setLineList({.fixedCount = 7});
  EXPECT_TRUE(waitUntil([&] { return controller->lines->lineList().value().size() == 7; }));
}

TEST_F(LineList, SignedOutSendsNothing) {
  auto* controller = signedInController();
  fetch(controller);
  const int before = controller->lines->lineList().value().size();
  PartProbe::markSignedIn(*controller->account, false);
  fetch(controller);
  QTest::qWait(100);
  EXPECT_EQ(countOf("/v2/get_line_list"), 1);
  EXPECT_EQ(controller->lines->lineList().value().size(), before);
}

}  // namespace
}  // namespace kiv::ui
