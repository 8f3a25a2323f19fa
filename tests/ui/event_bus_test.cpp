// The application's event bus: typed, and always on a later turn.
#include "utils/event_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <QThread>

#include <memory>
#include <thread>

namespace {

using kiv::ui::ApiHistoryListEvent;
using kiv::ui::AutoProxyStopEvent;
using kiv::ui::EventBus;

// The three counters separate the two properties: a handler called inside publish shows up before
// the event loop turns, and a handler reached through the wrong event type shows up in the count
// that should have stayed put.
TEST(EventBus, DeliversOnALaterTurnToEverySubscriberOfTheType) {
  EventBus bus;
  QObject owner;
  int stops = 0, otherStops = 0, histories = 0;
  bus.subscribe<AutoProxyStopEvent>(&owner, [&](const AutoProxyStopEvent&) { ++stops; });
  bus.subscribe<AutoProxyStopEvent>(&owner, [&](const AutoProxyStopEvent&) { ++otherStops; });
  bus.subscribe<ApiHistoryListEvent>(&owner, [&](const ApiHistoryListEvent&) { ++histories; });

  bus.publish(AutoProxyStopEvent{});
  // No event loop turn has run since publish, so anything but zero here means a synchronous call.
  EXPECT_EQ(stops, 0) << "delivered inside publish";
  EXPECT_EQ(otherStops, 0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return stops == 1 && otherStops == 1; }, 10000));
  EXPECT_EQ(histories, 0);

  bus.publish(ApiHistoryListEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return histories == 1; }, 10000));
  EXPECT_EQ(stops, 1);
}

TEST(EventBus, APublishInsideAHandlerIsDeliveredOnAnotherTurn) {
  EventBus bus;
  QObject owner;
  int depth = 0, deliveries = 0;
  bool nested = false;
  // The depth is above zero only while this handler is on the stack, so a publish that delivered
  // at once would re-enter it at depth 1 and set nested.
  bus.subscribe<AutoProxyStopEvent>(&owner, [&](const AutoProxyStopEvent&) {
    if (depth > 0) nested = true;
    ++depth;
    // Only the first delivery publishes again, which ends the chain at two; without this condition
    // each delivery would start another.
    if (++deliveries == 1) bus.publish(AutoProxyStopEvent{});
    --depth;
  });
  bus.publish(AutoProxyStopEvent{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries == 2; }, 10000));
  EXPECT_FALSE(nested);
}

TEST(EventBus, CancelledAndDestroyedSubscribersHearNothing) {
  EventBus bus;
  int cancelledHeard = 0, destroyedHeard = 0, keptHeard = 0;
  QObject kept;
  auto destroyed = std::make_unique<QObject>();
  // This subscription has no owner object, so the returned id is what ends it.
  const auto id = bus.subscribe<AutoProxyStopEvent>(
      nullptr, [&](const AutoProxyStopEvent&) { ++cancelledHeard; });
  bus.subscribe<AutoProxyStopEvent>(destroyed.get(),
                                    [&](const AutoProxyStopEvent&) { ++destroyedHeard; });
  bus.subscribe<AutoProxyStopEvent>(&kept, [&](const AutoProxyStopEvent&) { ++keptHeard; });

  // The publish comes first on purpose: the delivery is already pending when one subscription is
  // cancelled and the other loses its owner, and neither handler may run even so.
  bus.publish(AutoProxyStopEvent{});
  bus.cancel(id);
  destroyed.reset();
  // Hearing from the kept subscriber proves that the publish was delivered, so the zeros below are
  // not just read too early.
  ASSERT_TRUE(QTest::qWaitFor([&] { return keptHeard == 1; }, 10000));
  EXPECT_EQ(cancelledHeard, 0);
  EXPECT_EQ(destroyedHeard, 0);
}

TEST(EventBus, APublishFromAnotherThreadArrivesOnTheBusThread) {
  EventBus bus;
  QObject owner;
  QThread* heardOn = nullptr;
  bus.subscribe<ApiHistoryListEvent>(
      &owner, [&](const ApiHistoryListEvent&) { heardOn = QThread::currentThread(); });
  std::thread publisher([&] { bus.publish(ApiHistoryListEvent{}); });
  // The publisher has ended before this thread turns its event loop. A handler run inside publish
  // would already have stored the publisher's thread, and the comparison below would fail.
  publisher.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return heardOn != nullptr; }, 10000));
  EXPECT_EQ(heardOn, QCoreApplication::instance()->thread());
}

}  // namespace
