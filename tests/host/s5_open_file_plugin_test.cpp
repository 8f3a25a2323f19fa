// The open-file channel: exactly one argument reaches the open tool, no shell
// reads it, and only existing local files are opened.
#include "host/s5_open_file_plugin.h"
#include "host/support/channel_call.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using kiv::channels::ChannelHub;
using kiv::host::S5OpenFilePlugin;
using kiv::test::callAndWait;

// Each test points the plugin at a small script in place of the system's open tool and calls the
// channel through a hub. The script leaves its arguments in files, which StubTool reads back, so a
// test can tell what reached the tool and whether it ran at all. The StubTool must outlive the
// call, because its temporary folder holds both the script and the records. Accepted paths are
// compared with the recorded argument; refused ones must give an error and leave no record.
const QString kOpenFileChannel = QString::fromLatin1(S5OpenFilePlugin::kChannel);

// A stand-in for xdg-open that records its argument count and arguments
// (NUL-separated) and prints to both output streams.
class StubTool {
 public:
  // The output goes into a file that the script prints with "cat", so it may hold bytes that could
  // not stand in the script's text, such as invalid UTF-8.
  explicit StubTool(const QByteArray& output = "opened on stdout\n") {
    QFile printed(dir_.filePath("output"));
    EXPECT_TRUE(printed.open(QIODevice::WriteOnly));
    printed.write(output);
    printed.close();
    // The quoted "$@" keeps each argument whole, blanks included. Only "%1" is replaced by the
    // folder; "%s" has no digit, so arg() leaves it to the shell's printf.
    const QString script = QStringLiteral(
                               "#!/bin/sh\n"
                               "printf '%s' \"$#\" > '%1/argc'\n"
                               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1/argv'\n"
                               "cat '%1/output'\n"
                               "echo 'and on stderr' >&2\n")
                               .arg(dir_.path());
    path_ = dir_.filePath("open-tool");
    QFile file(path_);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString path() const { return path_; }
  // The script's first command creates "argc", even for a call without arguments, so the file's
  // presence shows that the script was started.
  bool ran() const { return QFile::exists(dir_.filePath("argc")); }
  QByteArray argc() const { return read("argc"); }
  // An argument can't contain a NUL, so the split is exact: "a\0b\0" gives "a", "b" and an empty
  // rest, which is dropped. If the tool never ran, the empty record gives an empty list.
  QList<QByteArray> argv() const {
    QList<QByteArray> args = read("argv").split('\0');
    args.removeLast();  // after the last terminator
    return args;
  }

 private:
  QByteArray read(const char* name) const {
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  QString path_;
};

// Opening for writing is enough to create the file; it stays empty and is closed on return.
QString makeFile(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  return path;
}

class OpenPath : public ::testing::TestWithParam<const char*> {};

// The argument count is checked apart from the text: a path split at its blanks would show up as a
// count above 1.
TEST_P(OpenPath, ReachesTheToolAsExactlyOneArgument) {
  QTemporaryDir files;
  const QString path = makeFile(files, QString::fromUtf8(GetParam()));
  StubTool tool;
  ChannelHub hub;
  S5OpenFilePlugin plugin(tool.path());
  plugin.registerOn(hub);

  const auto reply = callAndWait(hub, kOpenFileChannel, "open", QVariantMap{{"filePath", path}});
  ASSERT_TRUE(reply.has_value());
  ASSERT_FALSE(reply->isError) << reply->error.message.toStdString();
  EXPECT_EQ(tool.argc(), "1");
  ASSERT_EQ(tool.argv().size(), 1);
  EXPECT_EQ(QString::fromUtf8(tool.argv()[0]), path);
  // Both streams of the tool come back as the answer.
  EXPECT_TRUE(reply->value.toString().contains("opened on stdout"));
  EXPECT_TRUE(reply->value.toString().contains("and on stderr"));
  // Nothing the path held was run by a shell.
  EXPECT_FALSE(QFile::exists(files.filePath("pwned")));
}

// Most of these names would change under a shell: "with blanks  in it.pdf" would fall into four
// words, and "$(touch pwned)" would run a command. The last name checks that text beyond ASCII
// arrives as UTF-8.
INSTANTIATE_TEST_SUITE_P(Names, OpenPath,
                         ::testing::Values("plain.txt", "with blanks  in it.pdf",
                                           "quotes \"double\" and 'single'.txt",
                                           "semi;colon; touch pwned",
                                           "$(touch pwned)`touch pwned`.txt", "-starts-with-dash",
                                           "ünïcødé 文件.txt"));

// Handed over as it stands, "-n" could be taken for an option by the tool. As an absolute path it
// begins with a slash.
TEST(S5OpenFilePlugin, ARelativePathIsHandedOverAbsolute) {
  QTemporaryDir files;
  makeFile(files, "-n");
  StubTool tool;
  S5OpenFilePlugin plugin(tool.path());
  ChannelHub hub;
  plugin.registerOn(hub);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(files.path());
  const auto reply = callAndWait(hub, kOpenFileChannel, "open", QVariantMap{{"filePath", "-n"}});
  // The current folder belongs to the whole process. It is put back before the assertions, since a
  // failing ASSERT returns at once and would leave later tests in a folder that is about to be
  // removed.
  QDir::setCurrent(previous);
  ASSERT_FALSE(reply->isError);
  ASSERT_EQ(tool.argv().size(), 1);
  EXPECT_EQ(QString::fromUtf8(tool.argv()[0]), QDir(files.path()).filePath("-n"));
}

// The bytes 0xff and 0xfe never occur in UTF-8. The tool did run, so this is a success without a
// value: an invalid QVariant, not an empty text and not an error.
TEST(S5OpenFilePlugin, OutputThatIsNotUtf8IsAnsweredAsNull) {
  QTemporaryDir files;
  StubTool tool("\xff\xfe not utf-8");
  S5OpenFilePlugin plugin(tool.path());
  ChannelHub hub;
  plugin.registerOn(hub);
  const auto reply = callAndWait(hub, kOpenFileChannel, "open",
                                 QVariantMap{{"filePath", makeFile(files, "a.txt")}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_FALSE(reply->isError);
  EXPECT_TRUE(tool.ran());
  EXPECT_FALSE(reply->value.isValid());
}

// The arguments are made by a function because the table is built before the test's temporary
// folder exists; each test calls it with its own folder.
struct Refusal {
  const char* name;
  std::function<QVariant(const QTemporaryDir&)> arguments;
};
// GoogleTest prints a parameter through this operator, so a failure shows the case's name.
std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.name; }

class OpenRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(OpenRefusal, AnswersAnErrorAndRunsNothing) {
  QTemporaryDir files;
  StubTool tool;
  S5OpenFilePlugin plugin(tool.path());
  ChannelHub hub;
  plugin.registerOn(hub);
  const auto reply = callAndWait(hub, kOpenFileChannel, "open", GetParam().arguments(files));
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->isError);
  EXPECT_FALSE(tool.ran());
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenRefusal,
    ::testing::Values(Refusal{"missing_file",
                              [](const QTemporaryDir& d) {
                                return QVariantMap{{"filePath", d.filePath("missing.txt")}};
                              }},
                      Refusal{"folder",
                              [](const QTemporaryDir& d) {
                                // The folder exists, so existence alone is not enough to be
                                // opened.
                                return QVariantMap{{"filePath", d.path()}};
                              }},
                      Refusal{"web_address",
                              [](const QTemporaryDir&) {
                                return QVariantMap{{"filePath", "https://example.com/"}};
                              }},
                      Refusal{"empty_path",
                              [](const QTemporaryDir&) {
                                return QVariantMap{{"filePath", ""}};
                              }},
                      Refusal{"no_file_path",
                              [](const QTemporaryDir&) {
                                // The path given exists, but under another key, so the missing
                                // "filePath" is found first.
                                return QVariantMap{{"path", "/"}};
                              }},
                      Refusal{"not_a_map",
                              [](const QTemporaryDir& d) { return QVariant(d.path()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The file to open does exist, which leaves the missing tool as the only cause for the error.
TEST(S5OpenFilePlugin, AToolThatCannotStartAnswersAnError) {
  QTemporaryDir files;
  S5OpenFilePlugin plugin(files.filePath("no-such-tool"));
  ChannelHub hub;
  plugin.registerOn(hub);
  const auto reply = callAndWait(hub, kOpenFileChannel, "open",
                                 QVariantMap{{"filePath", makeFile(files, "a.txt")}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->isError);
}

// The arguments are those of a proper "open", so only the method's name keeps the tool from
// running. The answer is a valid empty text, unlike the null for unreadable output.
TEST(S5OpenFilePlugin, OtherMethodsAreAnsweredWithTheEmptyText) {
  StubTool tool;
  S5OpenFilePlugin plugin(tool.path());
  ChannelHub hub;
  plugin.registerOn(hub);
  const auto reply =
      callAndWait(hub, kOpenFileChannel, "show", QVariantMap{{"filePath", "/etc/hosts"}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_FALSE(reply->isError);
  EXPECT_EQ(reply->value, QVariant(QStringLiteral("")));
  EXPECT_FALSE(tool.ran());
}

}  // namespace
