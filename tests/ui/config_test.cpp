// The settings store: defaults of an empty store, values that come back
// exactly (also from the file), keys that never share an entry, records that
// cannot be read, and a file that only its owner can read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <ostream>

#include "utils/clock.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"

// Readable QString values in assertion messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kiv::ui {
namespace {

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  void open(const QString& path) {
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
    if (!storage_) open(storePath());
    return *storage_;
  }

  QString storeFolder() const { return dir_.path() + "/KIVProxy"; }
  QString storePath() const { return storeFolder() + "/KIV_S5_Proxy.ini"; }

  // Opens a copy of the written file, so values come from the disk and not
  // from what this run still holds in memory.
  void reopenFromDisk() {
    store().flush();
    const QString copy = dir_.path() + QStringLiteral("/copy%1/settings.ini").arg(++copies_);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    ASSERT_TRUE(QFile::copy(store().filePath(), copy));
    open(copy);
  }

  static mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 0777;
  }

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
  const QStringList texts = {
      "050000", "US,CA,JP", "a@b.c", "@Variant(x)", "line\nbreak", "中文繁體 Tiếng Việt 🇺🇸",
      "  12 ",  "true",     "",      "[]",          "%2F/\\"};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    storage().saveBeginPort(text);
    storage().writeSetting(setting::kLimitCountry, text);
    EXPECT_EQ(storage().getBeginPort(), text);
    reopenFromDisk();
    EXPECT_EQ(storage().getBeginPort(), text);
    EXPECT_EQ(storage().readSetting(setting::kLimitCountry), text);
  }
}

TEST_F(SettingsStore, NumbersAndFlagsComeBackFromTheFileAndAsText) {
  storage().saveEXNum(500);
  storage().saveIsLogin(true);
  storage().LocaAddDefualDM(1);
  EXPECT_EQ(storage().readSetting(setting::TextKey{"Exnum"}), "500");
  reopenFromDisk();
  EXPECT_EQ(storage().getEXNum(), 500);
  EXPECT_TRUE(storage().getIsLogin());
  EXPECT_EQ(storage().readSetting(setting::kDefaultBillingModel), 1);
  EXPECT_EQ(storage().readSetting(setting::TextKey{"Exnum"}), "500");

  // A text where a number is expected: read when it is one, else the default.
  storage().writeSetting(setting::TextKey{"Exnum"}, "200");
  EXPECT_EQ(storage().getEXNum(), 200);
  storage().writeSetting(setting::TextKey{"Exnum"}, "many");
  EXPECT_EQ(storage().getEXNum(), 100);
}

TEST_F(SettingsStore, DistinctKeysNeverShareAnEntry) {
  const QStringList users = {"bob", "Bob", "bob/", "/bob", "b/ob", "b//ob", "b%2Fob", "b\\ob", ""};
  for (const QString& user : users) {
    store().setText(LocalStorage::perUserKeyName(setting::kTodayListData, user), "of " + user);
  }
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

  storage().saveLoginModel(std::nullopt);
  EXPECT_FALSE(storage().hasSetting(setting::kLoginModel));
  EXPECT_FALSE(storage().getLoginModel());
  EXPECT_EQ(storage().currentUserName(), "");
}

TEST_F(SettingsStore, UnreadableRecordsCountAsNothingStoredAndStayAsTheyAre) {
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
    EXPECT_FALSE(storage().getLoginModel());
    EXPECT_FALSE(storage().getAutoRefreshModel());
    EXPECT_FALSE(storage().getLanguageModel());
    EXPECT_FALSE(storage().getConfigModel());
    EXPECT_EQ(storage().readSetting(c.key), c.text);
    storage().removeSetting(c.key);
  }
}

// Only a positive whole number of seconds is a usable effective time, as
// text or as a JSON number; anything else keeps a day, and one odd value
// never costs the rest of the configuration.
TEST_F(SettingsStore, EffectiveSecondsFromTheStoredConfiguration) {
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
    answer["flush_today"] = 60;
    const ConfigModel config = ConfigModel::fromJson(answer);
    EXPECT_EQ(config.flush_today, 60) << "the rest of the configuration is read";
    storage().saveConfigModel(config);
    EXPECT_EQ(storage().getEffectiveSeconds(), c.seconds);
    EXPECT_EQ(config.effectiveSeconds().seconds.value_or(86400), c.seconds);
  }
}

TEST_F(SettingsStore, FileAndFolderAreOwnerOnlyAfterASave) {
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
  const QByteArray content = file.readAll();
  EXPECT_TRUE(content.contains("Exnum")) << content.constData();
  EXPECT_TRUE(content.contains("IsLogin")) << content.constData();
}

TEST_F(SettingsStore, TightensAFileThatOthersCouldRead) {
  QDir().mkpath(storeFolder());
  ::chmod(QFile::encodeName(storeFolder()).constData(), 0755);
  QFile file(storePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nExnum=200\n");
  file.close();
  ::chmod(QFile::encodeName(storePath()).constData(), 0644);

  EXPECT_EQ(storage().getEXNum(), 200);
  EXPECT_EQ(modeOf(storePath()), 0600u);
  EXPECT_EQ(modeOf(storeFolder()), 0700u);
}

}  // namespace
}  // namespace kiv::ui
