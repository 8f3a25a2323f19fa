/*
 * Keeps the user interface's settings and its login, language, configuration and auto-refresh
 * records in one shared key-value store. The named getters and savers are thin wrappers over the
 * readSetting and writeSetting overloads, which turn a key entry into a store name and, on
 * reading, supply its fallback. Records take one more step through readRecord and writeRecord,
 * which convert between model objects and JSON text. Nothing is cached here, so a record is parsed
 * again on every read.
 */
#include "common/config.h"

#include <QDebug>

#include <limits>

#include "pages/home/model/model_json.h"
#include "utils/decimal_text.h"
#include "utils/key_value_store.h"

namespace kiv::ui {
namespace {

KeyValueStore& store() { return KeyValueStore::shared(); }

QString nameOf(const char* name) { return QString::fromLatin1(name); }

// Reads a record kept as JSON text; an undecodable or unreadable text counts
// as nothing stored and stays as it is. Only the key is logged: these
// records hold the account and its session.
template <typename Record>
std::optional<Record> readRecord(const setting::TextKey& key) {
  // The record keys carry no fallback, so an absent record ends on the next line without a
  // warning.
  const auto stored = readSetting(key);
  if (!stored) return std::nullopt;
  const auto json = model_json::parse(*stored);
  // Text that does not parse and JSON that the model rejects with ModelReadError both fall through
  // to the warning; another kind of exception would reach the caller.
  if (json) {
    try {
      return Record::fromJson(*json);
    } catch (const ModelReadError&) {
    }
  }
  qWarning().noquote() << "[config] unreadable stored" << key.name << "ignored";
  return std::nullopt;
}

// Replaces the whole stored text, including one that readRecord could not decode and left in
// place.
template <typename Record>
void writeRecord(const setting::TextKey& key, const Record& record) {
  writeSetting(key, model_json::dump(record.toJson()));
}

}  // namespace

std::optional<QString> readSetting(const setting::TextKey& key) {
  if (auto value = store().text(nameOf(key.name))) return value;
  // The test is on the pointer: the "" of BeginPort counts as a fallback and gives an empty text,
  // while a null pointer gives none.
  if (key.fallback) return QString::fromUtf8(key.fallback);
  return std::nullopt;
}

int readSetting(const setting::IntKey& key) {
  const auto value = store().integer(nameOf(key.name));
  // A stored number that does not fit an int counts as absent instead of being cut down:
  // 3000000000 under "Exnum" reads as 100.
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return key.fallback;
  }
  return static_cast<int>(*value);
}

bool readSetting(const setting::BoolKey& key) {
  return store().boolean(nameOf(key.name)).value_or(key.fallback);
}

void writeSetting(const setting::TextKey& key, const QString& value) {
  store().setText(nameOf(key.name), value);
}

void writeSetting(const setting::IntKey& key, int value) {
  store().setInteger(nameOf(key.name), value);
}

void writeSetting(const setting::BoolKey& key, bool value) {
  store().setBoolean(nameOf(key.name), value);
}

QString perUserKeyName(const setting::PerUserTextKey& key, const QString& userName) {
  return nameOf(key.prefix) + userName;
}

QString currentUserName() {
  const auto login = getLoginModel();
  // A missing record and a record without info both give the empty name, with which perUserKeyName
  // returns the bare prefix.
  return login && login->info ? login->info->username : QString();
}

std::optional<SettingLanguageModel> getLanguageModel() {
  return readRecord<SettingLanguageModel>(setting::kLanguageModel);
}

void saveLanguageModel(const SettingLanguageModel& model) {
  writeRecord(setting::kLanguageModel, model);
}

std::optional<LoginModel> getLoginModel() { return readRecord<LoginModel>(setting::kLoginModel); }

void saveLoginModel(const std::optional<LoginModel>& model) {
  if (model) {
    writeRecord(setting::kLoginModel, *model);
  } else {
    // "IsLogin" is a separate key and keeps its value here.
    removeSetting(setting::kLoginModel);
  }
}

bool getIsLogin() { return readSetting(setting::kIsLogin); }

void saveIsLogin(bool isLogin) { writeSetting(setting::kIsLogin, isLogin); }

std::optional<ConfigModel> getConfigModel() {
  return readRecord<ConfigModel>(setting::kConfigModel);
}

void saveConfigModel(const ConfigModel& model) { writeRecord(setting::kConfigModel, model); }

int getEffectiveSeconds() {
  const auto config = getConfigModel();
  const QString text = config ? config->effective_time.value_or(QString()) : QString();
  // The provider's value arrives as text: "3600" gives 3600, while a number beyond the int range
  // gives the default of 86400.
  const auto seconds = readDecimalInteger(text);
  if (!seconds || *seconds < std::numeric_limits<int>::min() ||
      *seconds > std::numeric_limits<int>::max()) {
    return setting::kDefaultEffectiveSeconds;
  }
  return static_cast<int>(*seconds);
}

std::optional<AutoRefreshModel> getAutoRefreshModel() {
  return readRecord<AutoRefreshModel>(setting::kAutoRefreshModel);
}

void saveAutoRefreshModel(const AutoRefreshModel& model) {
  writeRecord(setting::kAutoRefreshModel, model);
}

std::optional<QString> getStorageUUID() { return readSetting(setting::kUuid); }

void saveUUID(const QString& uuid) { writeSetting(setting::kUuid, uuid); }

int getEXNum() { return readSetting(setting::kExnum); }

void saveEXNum(int count) { writeSetting(setting::kExnum, count); }

// The key entry already supplies "" for an absent key, so value_or only unwraps the optional;
// getPortNum works the same way with "0".
QString getBeginPort() { return readSetting(setting::kBeginPort).value_or(QString()); }

void saveBeginPort(const QString& beginPort) { writeSetting(setting::kBeginPort, beginPort); }

QString getPortNum() { return readSetting(setting::kPortNum).value_or(QStringLiteral("0")); }

void savePortNum(const QString& portNum) { writeSetting(setting::kPortNum, portNum); }

}  // namespace kiv::ui
