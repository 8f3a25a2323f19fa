// Launch at login as an XDG autostart entry in a fresh configuration folder.
#include "utils/platform/launch_at_login.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "support/qstring_printer.h"

namespace {

using kiv::ui::XdgAutostartEntry;

// Follows an autostart entry through its life: setup supplies the name and program from which its
// path and Exec line are made, enable writes the file, and disable removes it. Without setup,
// enable fails. readEntry gives an empty text for a file it cannot open, so the content checks
// then fail.
QString readEntry(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(XdgAutostartEntry, AppearsWhenEnabledAndDisappearsWhenDisabled) {
  XdgAutostartEntry entry;
  entry.setup("KIV_S5_Proxy", "/opt/kiv proxy/bin/KIV_S5_Proxy");
  const QString path = entry.entryPath();
  EXPECT_EQ(path, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/autostart/KIV_S5_Proxy.desktop");
  EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  EXPECT_FALSE(entry.isEnabled());

  ASSERT_TRUE(entry.enable());
  EXPECT_TRUE(entry.isEnabled());
  const QString text = readEntry(path);
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nName=KIV_S5_Proxy\n"));
  EXPECT_TRUE(text.contains("\nExec=\"/opt/kiv proxy/bin/KIV_S5_Proxy\"\n"));

  ASSERT_TRUE(entry.disable());
  EXPECT_FALSE(entry.isEnabled());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(entry.disable()) << "disabling twice is not a failure";
}

TEST(XdgAutostartEntry, NothingIsWrittenBeforeSetup) {
  XdgAutostartEntry entry;
  EXPECT_FALSE(entry.enable());
  EXPECT_FALSE(entry.isEnabled());
}

TEST(XdgAutostartEntry, ANameWithASlashStaysInsideTheAutostartFolder) {
  XdgAutostartEntry entry;
  // Both slashes become underscores, which gives ".._evil_name", and "app" is put before the
  // leading dot. Without slashes the dots cannot lead out of the folder.
  entry.setup("../evil/name", "/usr/bin/true");
  EXPECT_TRUE(entry.entryPath().endsWith("/autostart/app.._evil_name.desktop"))
      << entry.entryPath().toStdString();
}

struct ExecCase {
  const char* name;
  const char* program;
  // Two layers of escaping apply. Quoting turns $ into \$, and the desktop file's string rule then
  // doubles the backslash: \\$. A single backslash thus becomes four. A percent sign is doubled
  // because it would start a field code.
  const char* exec;  // as written in the file
};
// Lets a failed case print its name.
std::ostream& operator<<(std::ostream& out, const ExecCase& c) { return out << c.name; }

class ExecQuoting : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecQuoting, KeepsThePathOneArgument) {
  EXPECT_EQ(XdgAutostartEntry::execValue(QString::fromUtf8(GetParam().program)),
            QString::fromUtf8(GetParam().exec));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExecQuoting,
    ::testing::Values(ExecCase{"plain", "/usr/bin/kiv", R"("/usr/bin/kiv")"},
                      ExecCase{"blank", "/opt/my app/kiv", R"("/opt/my app/kiv")"},
                      ExecCase{"double_quote", "/opt/a\"b/kiv", R"("/opt/a\\"b/kiv")"},
                      ExecCase{"dollar", "/opt/$HOME/kiv", R"("/opt/\\$HOME/kiv")"},
                      ExecCase{"backtick", "/opt/`id`/kiv", R"("/opt/\\`id\\`/kiv")"},
                      ExecCase{"backslash", "/opt/a\\b/kiv", R"("/opt/a\\\\b/kiv")"},
                      ExecCase{"percent", "/opt/100%/kiv", R"("/opt/100%%/kiv")"},
                      ExecCase{"newline", "/opt/a\nb/kiv", R"("/opt/a\nb/kiv")"},
                      ExecCase{"single_quote", "/opt/it's/kiv", R"("/opt/it's/kiv")"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
