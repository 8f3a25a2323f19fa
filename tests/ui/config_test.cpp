// The settings store: defaults of an empty store, values that come back
// exactly (also from the file), keys that never share an entry, records that
// cannot be read, a file that only its owner can read, and a file the program
// can make nothing of.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <random>

#include "support/qstring_printer.h"
#include "support/test_services.h"
#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// Reads and writes settings through a LocalStorage that sits on a KeyValueStore in a temporary
// folder. Both are opened together at first use, so a test may first lay down a folder or file at
// storePath() and the pair meets it as found. reopenFromDisk() swaps the pair for one on a copy of
// the written file, and later calls in that test go to the copy. The last two tests leave this
// pair unopened and start TestServices on paths they prepare, because they also check the messages
// the customer gets.
class SettingsStore : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so nothing runs on paths below a
  // folder that was never made.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  void open(const QString& path) {
    // LocalStorage is built over *store_, so it goes first; the assignment below destroys the
    // store it was given.
    storage_.reset();
    store_ = std::make_unique<KeyValueStore>(path);
    storage_ = std::make_unique<LocalStorage>(*store_, clock_);
  }
  // The store opens (and makes its file) at its first use.
  KeyValueStore& store() {
    if (!store_) open(storePath());
    return *store_;
  }
  LocalStorage& storage() {
    // If store() was called first, open() has already made both, and this hands out the one over
    // the same store.
    if (!storage_) open(storePath());
    return *storage_;
  }

  QString storeFolder() const { return dir_.path() + "/KIVProxy"; }
  QString storePath() const { return storeFolder() + "/KIV_S5_Proxy.ini"; }

  // Opens a copy of the written file, so values come from the disk and not
  // from what this run still holds in memory.
  void reopenFromDisk() {
    // Writes wait for the event loop, so without the flush the copy could lack the latest values.
    store().flush();
    // QFile::copy refuses to overwrite, so each copy gets its own folder: copy1, then copy2. A
    // second reopen copies the first copy, not the original file.
    const QString copy = dir_.path() + QStringLiteral("/copy%1/settings.ini").arg(++copies_);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // A failed copy leaves this helper but not the calling test, which then goes on with the
    // earlier store and a recorded failure.
    ASSERT_TRUE(QFile::copy(store().filePath(), copy));
    open(copy);
  }

  // Gives the permission bits alone: a regular file's 0100600 becomes 0600. If stat fails, the
  // zeroed struct yields 0 next to the recorded failure.
  static mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 0777;
  }

  // Members are destroyed from the last to the first, so the storage goes before the store and the
  // clock it was given, and the folder is removed after them all.
  QTemporaryDir dir_;
  int copies_ = 0;
  SystemClock clock_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<LocalStorage> storage_;
};

TEST_F(SettingsStore, EmptyStoreGivesTheDefaults) {
  EXPECT_EQ(storage().getEXNum(), 100);
  EXPECT_FALSE(storage().getIsLogin());
  EXPECT_EQ(storage().getBeginPort(), "");
  // This port setting is a text whose default is "0", while the begin port above defaults to the
  // empty text.
  EXPECT_EQ(storage().getPortNum(), "0");
  EXPECT_EQ(storage().LocaGetDefualDM(), 0);
  EXPECT_FALSE(storage().getLanguageModel());
  EXPECT_FALSE(storage().getLoginModel());
  EXPECT_FALSE(storage().getConfigModel());
  EXPECT_FALSE(storage().getAutoRefreshModel());
  EXPECT_FALSE(storage().getStorageUUID());
  EXPECT_FALSE(storage().readSetting(setting::kLimitCountry));
  EXPECT_EQ(storage().getEffectiveSeconds(), 86400);
  EXPECT_EQ(storage().currentUserName(), "");
}

TEST_F(SettingsStore, TextsComeBackExactlyAlsoFromTheFile) {
  // Texts that a settings file could turn into something else: "050000" would lose its zero as a
  // number, commas can make a list, a leading "@" marks a typed value in the INI format of
  // QSettings, and outer blanks can be trimmed.
  const QStringList texts = {
      "050000", "US,CA,JP", "a@b.c", "@Variant(x)", "line\nbreak", "中文繁體 Tiếng Việt 🇺🇸",
      "  12 ",  "true",     "",      "[]",          "%2F/\\"};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    storage().saveBeginPort(text);
    storage().writeSetting(setting::kLimitCountry, text);
    EXPECT_EQ(storage().getBeginPort(), text);
    // The next text is written into this copy, so the values also pass from file to file, through
    // eleven copies in all.
    reopenFromDisk();
    EXPECT_EQ(storage().getBeginPort(), text);
    // readSetting gives an optional, so for "" this demands a stored empty text; an absent entry
    // would not compare equal.
    EXPECT_EQ(storage().readSetting(setting::kLimitCountry), text);
  }
}

TEST_F(SettingsStore, NumbersAndFlagsComeBackFromTheFileAndAsText) {
  storage().saveEXNum(500);
  storage().saveIsLogin(true);
  storage().LocaAddDefualDM(1);
  // Reads the entry saveEXNum wrote under a text key of the same name. The number must look the
  // same as text here, from memory, and again after the reopen.
  EXPECT_EQ(storage().readSetting(setting::TextKey{"Exnum"}), "500");
  reopenFromDisk();
  EXPECT_EQ(storage().getEXNum(), 500);
  EXPECT_TRUE(storage().readSetting(setting::kIsLogin));
  EXPECT_EQ(storage().readSetting(setting::kDefaultBillingModel), 1);
  EXPECT_EQ(storage().readSetting(setting::TextKey{"Exnum"}), "500");

  // A text where a number is expected: read when it is one, else the default.
  storage().writeSetting(setting::TextKey{"Exnum"}, "200");
  EXPECT_EQ(storage().getEXNum(), 200);
  storage().writeSetting(setting::TextKey{"Exnum"}, "many");
  EXPECT_EQ(storage().getEXNum(), 100);
}

TEST_F(SettingsStore, AFlagWithoutTheRecordOfAnAccountIsNoSignIn) {
  using State = LocalStorage::StoredSignIn;
  EXPECT_EQ(storage().storedSignIn(), State::None);
  storage().saveIsLogin(true);
  // Going through toJson gives the record the shape the reader expects, so the user name is the
  // one thing that differs between the two account cases.
  const auto account = [](const QString& user) {
    LoginModel login;
    login.info = LoginInfoModel{.email = "a@b.c", .username = user, .pwd = "x"};
    return model_json::dump(login.toJson());
  };
  const struct {
    const char* name;
    std::optional<QString> record;
    State expected;
  } cases[] = {
      {"no record", std::nullopt, State::Unreadable},
      {"a list", "[]", State::Unreadable},
      {"not JSON", "{", State::Unreadable},
      {"an object of another shape", R"({"foo":1})", State::Unreadable},
      {"an account without a user name", account(""), State::Unreadable},
      {"an account", account("alice"), State::Usable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.record) {
      storage().writeSetting(setting::kLoginModel, *c.record);
    } else {
      // An absent record means the entry itself has to go, whatever an earlier case left there.
      storage().removeSetting(setting::kLoginModel);
    }
    EXPECT_EQ(storage().storedSignIn(), c.expected);
    // The stored flag stays true through the whole loop, so getIsLogin must also look at the
    // record and not just at the flag.
    EXPECT_EQ(storage().getIsLogin(), c.expected == State::Usable);
  }
  // The last case left a usable record behind; clearing the flag alone must be enough to end the
  // sign-in.
  storage().saveIsLogin(false);
  EXPECT_EQ(storage().storedSignIn(), State::None);
}

TEST_F(SettingsStore, DistinctKeysNeverShareAnEntry) {
  // Names that differ just by case, by a leading, trailing or doubled slash, by a backslash, or by
  // text that already looks like an escaped slash. QSettings would fold some of these slashes
  // together if they reached it raw.
  const QStringList users = {"bob", "Bob", "bob/", "/bob", "b/ob", "b//ob", "b%2Fob", "b\\ob", ""};
  for (const QString& user : users) {
    store().setText(LocalStorage::perUserKeyName(setting::kTodayListData, user), "of " + user);
  }
  // Reading starts after the last write, so a shared entry shows up: if "bob" and "Bob" met in
  // one, "bob" would read "of Bob".
  reopenFromDisk();
  for (const QString& user : users) {
    EXPECT_EQ(store().text(LocalStorage::perUserKeyName(setting::kTodayListData, user)),
              "of " + user);
  }
}

TEST_F(SettingsStore, RecordsRoundTripAndSignOutRemovesTheLogin) {
  LoginModel login;
  login.session_id = "token";
  login.info = LoginInfoModel{};
  login.info->username = "alice";
  storage().saveLoginModel(login);
  storage().saveLanguageModel({.name = "English", .languageCode = "en", .countryCode = ""});
  storage().saveAutoRefreshModel({.isAutoRefresh = true, .refreshTime = 5});
  storage().saveConfigModel({});  // every field absent must still read back
  reopenFromDisk();

  ASSERT_TRUE(storage().getLoginModel());
  EXPECT_EQ(storage().getLoginModel()->session_id, "token");
  EXPECT_EQ(storage().currentUserName(), "alice");
  EXPECT_EQ(storage().getLanguageModel()->languageCode, "en");
  EXPECT_EQ(storage().getAutoRefreshModel()->refreshTime, 5);
  EXPECT_TRUE(storage().getConfigModel());

  // Saving no login removes the entry instead of storing an empty record, and the current user
  // name, which comes from that record, falls back to the empty text.
  storage().saveLoginModel(std::nullopt);
  EXPECT_FALSE(storage().hasSetting(setting::kLoginModel));
  EXPECT_FALSE(storage().getLoginModel());
  EXPECT_EQ(storage().currentUserName(), "");
}

TEST_F(SettingsStore, UnreadableRecordsCountAsNothingStoredAndStayAsTheyAre) {
  // Besides text that is no JSON, these are valid JSON of the wrong shape: records that lack
  // members, a list where an object belongs, and flush_today as the text "60" instead of a number.
  const struct {
    setting::TextKey key;
    const char* text;
  } cases[] = {
      {setting::kLoginModel, "not json"},
      {setting::kLoginModel, R"({"info":{"username":"u"}})"},
      {setting::kAutoRefreshModel, R"({"refreshTime":5})"},
      {setting::kLanguageModel, "[1,2]"},
      {setting::kConfigModel, R"({"flush_today":"60"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    storage().writeSetting(c.key, c.text);
    // All four getters are asked each time: the one under test must refuse its text, and the other
    // three have no entry.
    EXPECT_FALSE(storage().getLoginModel());
    EXPECT_FALSE(storage().getAutoRefreshModel());
    EXPECT_FALSE(storage().getLanguageModel());
    EXPECT_FALSE(storage().getConfigModel());
    // Reading must not erase or rewrite what it could not understand.
    EXPECT_EQ(storage().readSetting(c.key), c.text);
    // Without this, the next case would start with the unreadable record still in place.
    storage().removeSetting(c.key);
  }
}

// Only a positive whole number of seconds is a usable effective time, as
// text or as a JSON number; anything else keeps a day, and one odd value
// never costs the rest of the configuration.
TEST_F(SettingsStore, EffectiveSecondsFromTheStoredConfiguration) {
  // The reading is strict: " 3600" is not trimmed and 3600.5 is not rounded, so both give 86400,
  // the seconds of a day, while "3600" and 3600 both give 3600.
  const struct {
    const char* name;
    const char* answer;
    int seconds;
  } cases[] = {
      {"decimal", R"({"effective_time":"3600"})", 3600},
      {"number", R"({"effective_time":3600})", 3600},
      {"small", R"({"effective_time":"30"})", 30},
      {"zero", R"({"effective_time":"0"})", 86400},
      {"zero_number", R"({"effective_time":0})", 86400},
      {"negative", R"({"effective_time":"-5"})", 86400},
      {"fraction", R"({"effective_time":3600.5})", 86400},
      {"not_a_number", R"({"effective_time":"1h"})", 86400},
      {"blank", R"({"effective_time":" 3600"})", 86400},
      {"empty", R"({"effective_time":""})", 86400},
      {"other_type", R"({"effective_time":true})", 86400},
      {"absent", R"({})", 86400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json answer = Json::parse(c.answer);
    // A sound neighbour of the odd value, used to show that the rest of the answer survives.
    answer["flush_today"] = 60;
    const ConfigModel config = ConfigModel::fromJson(answer);
    EXPECT_EQ(config.flush_today, 60) << "the rest of the configuration is read";
    storage().saveConfigModel(config);
    EXPECT_EQ(storage().getEffectiveSeconds(), c.seconds);
    // The model leaves seconds empty for an unusable value and the caller supplies the day; the
    // storage must come to the same result after saving.
    EXPECT_EQ(config.effectiveSeconds().seconds.value_or(86400), c.seconds);
  }
}

TEST_F(SettingsStore, FileAndFolderAreOwnerOnlyAfterASave) {
  // The file must not exist yet, or the modes below could be those of an earlier file and not the
  // ones the store sets.
  ASSERT_FALSE(QFile::exists(storePath()));
  storage().saveEXNum(100);
  storage().saveIsLogin(true);
  // The store writes on a later turn of the event loop.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();

  EXPECT_EQ(modeOf(storeFolder()), 0700u);
  EXPECT_EQ(modeOf(storePath()), 0600u);
  QFile file(storePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Reads the file directly, past the store, so the two keys are known to be on the disk and not
  // just in memory.
  const QByteArray content = file.readAll();
  EXPECT_TRUE(content.contains("Exnum")) << content.constData();
  EXPECT_TRUE(content.contains("IsLogin")) << content.constData();
}

TEST_F(SettingsStore, TightensAFileThatOthersCouldRead) {
  // Made by hand before the first storage() call. The modes are then set with chmod, because what
  // mkpath and open give depends on the umask of the process.
  QDir().mkpath(storeFolder());
  ::chmod(QFile::encodeName(storeFolder()).constData(), 0755);
  QFile file(storePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nExnum=200\n");
  file.close();
  ::chmod(QFile::encodeName(storePath()).constData(), 0644);

  // This first read opens the store, so the modes are tightened on opening, without waiting for a
  // save.
  EXPECT_EQ(storage().getEXNum(), 200);
  EXPECT_EQ(modeOf(storePath()), 0600u);
  EXPECT_EQ(modeOf(storeFolder()), 0700u);
}

// A settings file that can't be written: the customer is told once, with
// the path, the program goes on with what it holds, and nothing but a
// regular file at the path is made owner-only.
TEST_F(SettingsStore, AStoreThatCannotBeWrittenIsToldOnceAndTheProgramGoesOn) {
  const struct {
    const char* name;
    std::function<QString()> prepare;  // the settings path
  } cases[] = {
      {"a folder in its place",
       [&] {
         const QString path = dir_.path() + "/folder/KIV_S5_Proxy.ini";
         // Makes a directory that bears the settings file's own name, so no file can be opened for
         // writing there.
         QDir().mkpath(path);
         ::chmod(QFile::encodeName(path).constData(), 0755);
         return path;
       }},
      {"its folder is a file",
       [&] {
         QFile blocker(dir_.path() + "/blocker");
         EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
         // A path below a regular file: neither the folder nor the settings file can be created.
         return blocker.fileName() + "/KIV_S5_Proxy.ini";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = c.prepare();
    test::TestServices services({.settingsFile = path});
    LocalStorage& stored = services.storage();
    stored.saveEXNum(300);
    stored.saveBeginPort("40000");
    const QString told = "Settings cannot be saved: " + path;
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.effects.errors.contains(told); }, 15000));
    // A second change and a flush give the store another reason to write; the list of messages
    // must still hold just the first one.
    stored.saveEXNum(400);
    services.store().flush();
    EXPECT_EQ(services.effects.errors, QStringList{told}) << "told once";
    EXPECT_EQ(stored.getEXNum(), 400) << "kept for this run";
    EXPECT_EQ(stored.getBeginPort(), "40000");
    // True for the first case alone; the 0755 it set must survive, although a settings file would
    // get 0600.
    if (QFileInfo(path).isDir()) {
      EXPECT_EQ(modeOf(path), 0755u) << "a folder is not ours to change";
    }
  }
}

// A file the program can make nothing of is moved aside once, with its name,
// ".unreadable-" and the time, and the program says so with the new path and
// starts afresh; a file with anything of the program's own in it is kept,
// whatever junk is around it.
TEST_F(SettingsStore, AFileOfNothingButJunkIsMovedAsideOnceAndSaidSo) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 bytes(43);
  QByteArray random(256 * 1024, '\0');
  for (char& byte : random) byte = static_cast<char>(bytes() & 0xff);
  QByteArray junkKeys = "[General]\n";
  for (int i = 0; i < 2000; ++i) junkKeys += QByteArray("junk") + QByteArray::number(i) + "=x\n";
  // A sign-in as QSettings itself writes it.
  const QByteArray signIn = [&] {
    const QString scratch = dir_.path() + "/sign-in.ini";
    {
      // The inner scope destroys the QSettings, which writes its file, before the file is read
      // back below.
      LoginModel login;
      login.info = LoginInfoModel{.email = "a@b.c", .username = "alice", .pwd = "x"};
      QSettings written(scratch, QSettings::IniFormat);
      written.setValue("LoginModel", model_json::dump(login.toJson()));
      written.setValue("IsLogin", true);
    }
    QFile file(scratch);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }();
  const struct {
    const char* name;
    QByteArray content;
    bool movedAside;
  } cases[] = {
      {"random bytes", random, true},
      {"another program's keys", junkKeys, true},
      {"a readable sign-in among junk", junkKeys + signIn + random.left(4096), false},
      {"one setting of ours among junk", junkKeys + "Exnum=200\n", false},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, such as "random_bytes", so the listing of moved files can't
    // pick up those of another case.
    const QString folder = dir_.path() + "/" + QString::fromLatin1(c.name).replace(' ', '_');
    const QString path = folder + "/KIV_S5_Proxy.ini";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    // An optional, so that one case can end the services and start them again on the same path.
    std::optional<test::TestServices> services;
    services.emplace(test::TestServiceOptions{.settingsFile = path});
    // Listed right after the start with no turn of the event loop between, so the move has to
    // happen during construction.
    const QStringList aside = QDir(folder).entryList({"KIV_S5_Proxy.ini.unreadable-*"});
    if (!c.movedAside) {
      // Gives a late message time to arrive; without the wait the empty list would prove little.
      QTest::qWait(10);
      EXPECT_TRUE(aside.isEmpty());
      EXPECT_TRUE(services->effects.errors.isEmpty());
      // Just one of the kept files holds a sign-in, so the expected answer is taken from the
      // content itself.
      EXPECT_EQ(services->storage().getLoginModel().has_value(), c.content.contains("LoginModel"))
          << "the sign-in still reads";
      continue;
    }
    ASSERT_EQ(aside.size(), 1);
    const QString moved = folder + "/" + aside.front();
    // Said on the next turn, after the start's own notices.
    EXPECT_TRUE(services->effects.errors.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services->effects.errors.isEmpty(); }));
    EXPECT_EQ(services->effects.errors,
              QStringList{"The settings could not be read; they were moved to " + moved +
                          " and the program starts afresh."});
    QFile kept(moved);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), c.content) << "moved as it was";
    EXPECT_TRUE(services->store().keys().isEmpty()) << "started afresh";

    // The junk is not written back; the next start finds nothing to say.
    services->storage().saveEXNum(300);
    // Ends the first run before its file is measured and opened again.
    services.reset();
    // The 2000 junk lines alone take at least 16000 bytes. A missing file would also pass with
    // size 0, so it is the 300 read by the second start that proves the save arrived.
    EXPECT_LT(QFileInfo(path).size(), 100);
    services.emplace(test::TestServiceOptions{.settingsFile = path});
    QTest::qWait(10);
    EXPECT_TRUE(services->effects.errors.isEmpty());
    EXPECT_EQ(services->storage().getEXNum(), 300);
    EXPECT_EQ(QDir(folder).entryList({"KIV_S5_Proxy.ini.unreadable-*"}).size(), 1);
  }
}

}  // namespace
}  // namespace kiv::ui
