// The debug log line and when it is printed.
#include "common/logger.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// At namespace scope because a Qt message handler is a plain function and cannot carry captured
// state.
QStringList printed;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { printed << message; }

TEST(Logger, WritesItsLineOnALaterTurnInOrder) {
  printed.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  kiv::ui::Logger::write("first");
  kiv::ui::Logger::write("second", true);
  // Sampled before the event loop runs again, so it shows whether write printed synchronously.
  const bool printedInsideWrite = !printed.isEmpty();
  EXPECT_TRUE(QTest::qWaitFor([] { return printed.size() >= 2; }, 10000));
  // Restored before the checks, so later messages no longer reach the capture.
  qInstallMessageHandler(previous);

  EXPECT_FALSE(printedInsideWrite);
  EXPECT_EQ(printed, QStringList({"** first. isError: [false]", "** second. isError: [true]"}));
}

}  // namespace
