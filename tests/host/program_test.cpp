// The built program as a process: it loads its user interface, shows its
// window and, with KIV_SCREENSHOT set, saves a frame and exits; a blank frame
// fails the check. Its lines go to its log file, its terminal gets only
// warnings and errors (every line with --verbose), and one copy runs per
// profile.
#include "host/first_frame_screenshot.h"
#include "support/ports.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kiv::test::ChildProcess;
using kiv::test::runProcess;

// A home folder of its own, with the program's environment pointing into it.
struct Home {
  QTemporaryDir dir;
  std::string root = dir.path().toStdString();
  std::string shot = root + "/frame.png";
  std::string logFolder = root + "/state/KIVProxy";
  std::string log = logFolder + "/KIV_S5_Proxy.log";
  std::vector<std::string> environment(std::vector<std::string> extra = {}) const {
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                    "KIV_SCREENSHOT=" + shot,
                                    "HOME=" + root,
                                    "XDG_CONFIG_HOME=" + root + "/config",
                                    "XDG_CACHE_HOME=" + root + "/cache",
                                    "XDG_DATA_HOME=" + root + "/data",
                                    "XDG_STATE_HOME=" + root + "/state"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }
  std::string logText() const {
    QFile file(QString::fromStdString(log));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }
};

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(Program, SavesA1200By720ScreenshotOfItsFirstFrameAndExits) {
  Home home;
  const auto result = runProcess({kiv::test::binPath("KIV_S5_Proxy")}, std::chrono::seconds(60), {},
                                 home.environment());
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // At start the program raises its descriptor limit and says so.
  EXPECT_NE(result.out.find("open descriptor limit: soft "), std::string::npos) << result.out;
  const QImage image(QString::fromStdString(home.shot), "PNG");
  ASSERT_FALSE(image.isNull()) << "no PNG at " << home.shot;
  EXPECT_EQ(image.size(), QSize(1200, 720));
  EXPECT_FALSE(kiv::host::isMostlyOneColour(image));
}

// The stand-in provider as a process on loopback ports of its own.
class Standin {
 public:
  Standin()
      : process_({kiv::test::binPath("standin"), "--account-api", "127.0.0.1:0", "--line-api",
                  "127.0.0.1:0", "--gateway", kiv::test::uniqueLoopbackAddress() + ":0",
                  "--account", "alice@example.com:secret-pw"}) {
    EXPECT_TRUE(kiv::test::waitFor([&] { return ready().contains("account_api"); },
                                   std::chrono::seconds(15)));
  }
  QString url(const char* api) const { return ready()[api].toObject()["url"].toString(); }

 private:
  QJsonObject ready() const {
    const std::string out = process_.out();
    return QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(0, out.find('\n'))))
        .object();
  }
  mutable ChildProcess process_;
};

TEST(Program, SignedInFrameAfterTheAutomaticSignIn) {
  Standin standin;
  const std::string account = standin.url("account_api").toStdString();
  // A sign-in as the program stores it, so the next start signs in by itself.
  const auto login =
      runProcess({"curl", "-s", "-S", "-m", "10", "--noproxy", "*", "-d",
                  "username=alice%40example.com&password=secret-pw", account + "/api/login"},
                 std::chrono::seconds(15));
  ASSERT_EQ(login.exitCode, 0) << login.err;
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(login.out)).object();
  const QJsonValue record = answer.contains("ret_data") ? answer["ret_data"] : answer["data"];
  ASSERT_TRUE(record.isObject()) << login.out;

  Home home;
  {
    QSettings settings(QString::fromStdString(home.root) + "/config/KIVProxy/KIV_S5_Proxy.ini",
                       QSettings::IniFormat);
    settings.setValue(
        "LoginModel",
        QString::fromUtf8(QJsonDocument(record.toObject()).toJson(QJsonDocument::Compact)));
    settings.setValue("IsLogin", true);
  }
  const auto result =
      runProcess({kiv::test::binPath("KIV_S5_Proxy")}, std::chrono::seconds(60), {},
                 home.environment({"KIV_SCREENSHOT_DELAY_MS=2500", "KIV_ACCOUNT_API_URL=" + account,
                                   "KIV_LINE_API_URL=" + standin.url("line_api").toStdString()}));
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const QImage image(QString::fromStdString(home.shot), "PNG");
  ASSERT_EQ(image.size(), QSize(1200, 720));
  EXPECT_FALSE(kiv::host::isMostlyOneColour(image));
  // Lines written straight to standard output (the host's, as the linked
  // engine's) go to the log with the rest, not to the terminal.
  const std::string startLine = "-----startProxy-----";
  EXPECT_NE(home.logText().find(startLine), std::string::npos) << home.logText();
  EXPECT_EQ((result.out + result.err).find(startLine), std::string::npos) << result.out;
}

// A second start on the same profile brings the first copy forward and
// ends, also on a profile that cannot be written, where no lock can be made
// (its folder is a file here) and the single-instance socket decides; so
// does --bring-forward, which starts nothing.
TEST(Program, ASecondStartOnTheSameProfileBringsTheFirstForwardAndEnds) {
  const struct {
    const char* name;
    bool writable;
  } cases[] = {{"a profile it can lock", true}, {"a profile that cannot be written", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    const std::string profile = home.root + "/config/KIVProxy";
    if (!c.writable) {
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home.root + "/config")));
      QFile blocker(QString::fromStdString(profile));
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Signed out: neither copy starts an engine. The first runs until killed.
    std::vector<std::string> environment = home.environment();
    std::erase_if(environment,
                  [](const std::string& v) { return v.starts_with("KIV_SCREENSHOT"); });
    ChildProcess first({kiv::test::binPath("KIV_S5_Proxy")}, environment);
    // The first copy listens for later starts once it has claimed the profile.
    const std::string claimed = c.writable ? "" : "no other copy answers on its socket";
    ASSERT_TRUE(kiv::test::waitFor(
        [&] {
          return c.writable ? QFile::exists(QString::fromStdString(profile + "/KIV_S5_Proxy.lock"))
                            : first.out().find(claimed) != std::string::npos;
        },
        std::chrono::seconds(30)))
        << first.out() << first.err();

    const auto second =
        runProcess({kiv::test::binPath("KIV_S5_Proxy")}, std::chrono::seconds(60), {}, environment);
    ASSERT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("another copy runs on this profile; it was asked to come forward"),
              std::string::npos)
        << second.out;
    EXPECT_TRUE(kiv::test::waitFor(
        [&] {
          return home.logText().find("another start brought this window forward") !=
                 std::string::npos;
        },
        std::chrono::seconds(30)))
        << home.logText();
    EXPECT_TRUE(first.running()) << "the first copy goes on";

    // What scripts/run asks before it starts anything: the first copy comes
    // forward again.
    const auto asked = runProcess({kiv::test::binPath("KIV_S5_Proxy"), "--bring-forward"},
                                  std::chrono::seconds(60), {}, environment);
    EXPECT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_TRUE(kiv::test::waitFor(
        [&] {
          const std::string log = home.logText();
          const std::string line = "another start brought this window forward";
          return log.find(line) != log.rfind(line);
        },
        std::chrono::seconds(30)))
        << home.logText();
  }

  // Without a running copy nothing answers, and nothing starts.
  Home nobody;
  const auto asked = runProcess({kiv::test::binPath("KIV_S5_Proxy"), "--bring-forward"},
                                std::chrono::seconds(60), {}, nobody.environment());
  EXPECT_EQ(asked.exitCode, 3) << asked.err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(nobody.shot))) << "no window was shown";

  // Another profile is another copy: it starts.
  Home other;
  const auto elsewhere = runProcess({kiv::test::binPath("KIV_S5_Proxy")}, std::chrono::seconds(60),
                                    {}, other.environment());
  EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
  EXPECT_TRUE(QImage(QString::fromStdString(other.shot), "PNG").size() == QSize(1200, 720))
      << "the copy on another profile showed its window";
}

// The user interface's lines go to the log file in the state folder (0600 in
// a 0700 folder); the terminal gets the warnings, such as a settings file
// that can't be written, and with --verbose every line.
TEST(Program, ItsLinesGoToItsLogAndItsTerminalGetsWarnings) {
  const std::string debugLine = "Initialized begin port:";
  const std::string warning = "[warning] [settings] cannot be written:";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool everyLineOnTheTerminal;
  } cases[] = {{"plain", {}, false}, {"--verbose", {"--verbose"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    // A folder where the settings file belongs: the store warns that it
    // can't be written.
    ASSERT_TRUE(
        QDir().mkpath(QString::fromStdString(home.root + "/config/KIVProxy/KIV_S5_Proxy.ini")));
    std::vector<std::string> argv = {kiv::test::binPath("KIV_S5_Proxy")};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = runProcess(argv, std::chrono::seconds(60), {}, home.environment());
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string terminal = result.out + result.err;
    const std::string log = home.logText();
    EXPECT_NE(log.find(debugLine), std::string::npos) << log;
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_NE(terminal.find(warning), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("log: " + home.log), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find(debugLine) != std::string::npos, c.everyLineOnTheTerminal) << terminal;
    EXPECT_EQ(modeOf(home.log), 0600u);
    EXPECT_EQ(modeOf(home.logFolder), 0700u);
  }
}

TEST(ScreenshotCheck, ABlankFrameIsMostlyOneColour) {
  QImage solid(120, 72, QImage::Format_RGB32);
  solid.fill(Qt::white);
  EXPECT_TRUE(kiv::host::isMostlyOneColour(solid));
  QImage drawn = solid;
  QPainter(&drawn).fillRect(0, 0, 60, 72, Qt::darkBlue);
  EXPECT_FALSE(kiv::host::isMostlyOneColour(drawn));
  QImage speck = solid;
  QPainter(&speck).fillRect(0, 0, 2, 2, Qt::black);
  EXPECT_TRUE(kiv::host::isMostlyOneColour(speck)) << "a few pixels do not make a frame";
  EXPECT_TRUE(kiv::host::isMostlyOneColour(QImage()));
}

}  // namespace
