// The window program's log reads every writer's lines from one pipe; a
// writer that never ends its line must not grow the reader without bound.
#include "host/program_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

std::string programLogText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::size_t longestLogLine(const std::string& text) {
  std::size_t longest = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    longest = std::max(longest, end - start);
  }
  return std::max(longest, text.size() - start);
}

TEST(ProgramLog, ALineThatNeverEndsIsWrittenInPiecesAndKeptWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString() + "/state";
  const std::string unended(1024 * 1024, '#');
  {
    const kiv::host::ProgramLog log(folder, false);
    // Standard output is the log's pipe while it lives.
    ASSERT_EQ(kiv::host::writeAll(STDOUT_FILENO, unended), unended.size());
    kiv::host::writeAll(STDOUT_FILENO, "\nthe next line\n");
  }
  const std::string content = programLogText(folder + "/KIV_S5_Proxy.log");
  EXPECT_EQ(std::count(content.begin(), content.end(), '#'), std::ptrdiff_t(unended.size()))
      << "nothing lost";
  EXPECT_LT(longestLogLine(content), 128u * 1024) << "held in pieces, not as one megabyte";
  EXPECT_NE(content.find("\nthe next line\n"), std::string::npos);
}

}  // namespace
