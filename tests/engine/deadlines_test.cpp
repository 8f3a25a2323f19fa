// A loop's deadlines: each one that is not disarmed passes once, in order of
// expiry, however they were armed; one that is disarmed or gone never does.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/utils/deadlines.h"

namespace kiv::test {
namespace {

namespace asio = boost::asio;
using engine::Deadline;
using namespace std::chrono_literals;

// Records its name when it passes, then runs `then` (if any).
class Named final : public Deadline {
 public:
  Named(std::string name, std::vector<std::string>& passed)
      : name_(std::move(name)), log_(passed) {}
  std::function<void()> then;

 private:
  void passed() override {
    log_.push_back(name_);
    if (then) then();
  }
  std::string name_;
  std::vector<std::string>& log_;
};

class Deadlines : public ::testing::Test {
 protected:
  void arm(Named& deadline, std::chrono::milliseconds fromNow) {
    deadline.arm(loop.get_executor(), Deadline::Clock::now() + fromNow);
  }
  // Runs the loop until no deadline is left to pass (its timer then has no
  // wait under way and the loop runs out of work).
  void runOut() { loop.run(); }

  asio::io_context loop;
  std::vector<std::string> passed;
};

TEST_F(Deadlines, PassInOrderOfExpiryWhateverOrderTheyWereArmedIn) {
  Named late("late", passed), early("early", passed), middle("middle", passed),
      same("same as middle", passed);
  arm(late, 60ms);
  arm(early, 5ms);  // earlier than the timer is set for: it is set again
  arm(middle, 30ms);
  arm(same, 30ms);
  runOut();
  EXPECT_EQ(passed, (std::vector<std::string>{"early", "middle", "same as middle", "late"}));
  EXPECT_FALSE(late.armed());
}

TEST_F(Deadlines, AnEarlierDeadlineIsNotHeldUpByALaterOne) {
  // The timer is set for an hour; a deadline of a few milliseconds armed
  // afterwards must pass without it.
  Named hour("an hour", passed), soon("soon", passed);
  arm(hour, std::chrono::hours(1));
  soon.then = [&] { hour.disarm(); };  // lets the loop run out once soon passed
  arm(soon, 2ms);
  loop.run_for(std::chrono::minutes(1));
  EXPECT_EQ(passed, std::vector<std::string>{"soon"});
  EXPECT_TRUE(loop.stopped());
}

TEST_F(Deadlines, DisarmedMovedAndDestroyedOnesNeverPassAtTheirOldTime) {
  Named kept("kept", passed), disarmed("disarmed", passed), moved("moved", passed);
  auto destroyed = std::make_unique<Named>("destroyed", passed);
  arm(disarmed, 1ms);
  arm(*destroyed, 2ms);
  arm(moved, 3ms);
  arm(kept, 20ms);
  disarmed.disarm();
  destroyed.reset();
  arm(moved, 40ms);  // arming again moves it behind `kept`
  runOut();
  EXPECT_EQ(passed, (std::vector<std::string>{"kept", "moved"}));
}

TEST_F(Deadlines, OneThatPassesMayArmAnother) {
  Named first("first", passed), second("second", passed), third("third", passed);
  first.then = [&] {
    arm(second, 0ms);  // already due: passes in the same round or the next
    arm(third, 10ms);
  };
  arm(first, 1ms);
  runOut();
  EXPECT_EQ(passed, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(Deadlines, ALoopLeftWithNoDeadlineRunsOutAsWithoutThem) {
  // The timer stays set for the hour after the deadline is disarmed; the
  // loop must not wait for it.
  Named hour("an hour", passed), soon("soon", passed);
  arm(hour, std::chrono::hours(1));
  hour.disarm();
  loop.run_for(std::chrono::minutes(1));
  EXPECT_TRUE(loop.stopped()) << "the loop ran out of work";
  // Armed again afterwards, the same timer serves and holds the loop.
  loop.restart();
  arm(hour, std::chrono::hours(1));
  arm(soon, 1ms);
  soon.then = [&] { hour.disarm(); };
  loop.run_for(std::chrono::minutes(1));
  EXPECT_TRUE(loop.stopped());
  EXPECT_EQ(passed, std::vector<std::string>{"soon"});
}

TEST(DeadlinesOfAnEndedLoop, OutliveTheirLoopAndNeverPass) {
  std::vector<std::string> passed;
  Named outliving("outliving", passed);
  {
    asio::io_context loop;
    outliving.arm(loop.get_executor(), Deadline::Clock::now() + 1ms);
    // Owned by a handler that never runs, as a waiting connection's frame
    // is: it goes while the loop ends.
    auto inFrame = std::make_unique<Named>("in a frame", passed);
    inFrame->arm(loop.get_executor(), Deadline::Clock::now() + 1ms);
    asio::post(loop, [owned = std::move(inFrame)] {});
  }
  EXPECT_FALSE(outliving.armed());
  EXPECT_TRUE(passed.empty());
}

}  // namespace
}  // namespace kiv::test
