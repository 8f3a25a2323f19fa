// The host raises its descriptor limit for the engine's connections, and the
// programs it starts get the limit it started with.
#include "host/descriptor_limit.h"
#include "host/s5_open_file_plugin.h"
#include "host/support/channel_call.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using kiv::host::DescriptorLimits;
using kiv::host::raisedSoftLimit;

// The table checks the rule of raisedSoftLimit on plain numbers: the smaller of the hard limit and
// 65536, but not below the present soft limit, so {1024, 4096} gives 4096 and {100000, 1048576}
// stays at 100000. The second test applies it to this very process: it sets the soft limit to
// 1000, raises it, then starts children by two routes. Each child reports its own "ulimit -n",
// which must be 1000 again.
TEST(DescriptorLimit, RisesToTheHardLimitAtMostSixtyFiveThousand) {
  struct Case {
    const char* name;
    DescriptorLimits before;
    rlim_t raised;
  };
  const Case cases[] = {
      {"hard limit below the most", {1024, 4096}, 4096},
      {"hard limit above the most", {1024, 1048576}, 65536},
      {"no hard limit", {1024, RLIM_INFINITY}, 65536},
      {"soft limit already higher", {100000, 1048576}, 100000},
      {"no room to rise", {1024, 1024}, 1024},
  };
  for (const auto& c : cases) EXPECT_EQ(raisedSoftLimit(c.before), c.raised) << c.name;
}

// Closing puts the text on disk before anything runs the file, and the owner's execute permission
// lets the script be started by its path.
QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(DescriptorLimit, ProgramsItStartsGetTheLimitItStartedWith) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  constexpr rlim_t kStartingSoft = 1000;
  // The raised limit can't pass the hard one, so with a hard limit of 1000 or less the check for a
  // rise above 1000 would fail for no fault of the host.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= kStartingSoft)
    GTEST_SKIP() << "the hard limit leaves no room to rise";
  limit.rlim_cur = kStartingSoft;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

  // The returned pair holds the limits from before the raise, so putting it through
  // raisedSoftLimit gives the value getrlimit must now report.
  const DescriptorLimits before = kiv::host::raiseDescriptorLimit();
  EXPECT_EQ(before.soft, kStartingSoft);
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, raisedSoftLimit(before));
  EXPECT_GT(limit.rlim_cur, kStartingSoft);

  QTemporaryDir dir;
  // The open tool, through the open-file channel (a QProcess child).
  const QString tool = writeScript(dir, "open-tool", "#!/bin/sh\nulimit -n\n");
  const QString file = writeScript(dir, "some.txt", "text");
  kiv::channels::ChannelHub hub;
  kiv::host::S5OpenFilePlugin plugin(tool);
  plugin.registerOn(hub);
  const auto reply =
      kiv::test::callAndWait(hub, QString::fromLatin1(kiv::host::S5OpenFilePlugin::kChannel),
                             "open", QVariantMap{{"filePath", file}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->value.toString(), QStringLiteral("1000\n"));

  // A program started through fork, as the desktop's browser launch is.
  const QString written = dir.filePath("detached");
  // A detached program can't be waited for, so its file is the signal. The redirection creates
  // that file before "ulimit" has written to it; the rename makes the final name appear only with
  // the whole line inside.
  ASSERT_TRUE(QProcess::startDetached(
      "/bin/sh",
      {"-c", QStringLiteral("ulimit -n > '%1.part' && mv '%1.part' '%1'").arg(written)}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(written); }, 20000));
  QFile detached(written);
  ASSERT_TRUE(detached.open(QIODevice::ReadOnly));
  EXPECT_EQ(detached.readAll(), QByteArray("1000\n"));
}

}  // namespace
