// Plain settings and records of the settings store.
#include "utils/local_storage.h"

#include <QDebug>

#include <limits>

#include "model/decimal_text.h"
#include "model/model_json.h"
#include "utils/key_value_store.h"

namespace kiv::ui {
namespace {

QString nameOf(const char* name) { return QString::fromLatin1(name); }

// Reads a record kept as JSON text; an undecodable or unreadable text counts
// as nothing stored and stays as it is. Only the key is logged: these
// records hold the account and its session.
template <typename Record>
std::optional<Record> readRecord(const LocalStorage& storage, const setting::TextKey& key) {
  // The key's fallback text, when it has one, goes through the same parse as a stored text.
  const auto stored = storage.readSetting(key);
  if (!stored) return std::nullopt;
  const auto json = model_json::parse(*stored);
  if (json) {
    // Valid JSON can still lack what the record needs. The throw is swallowed here so that it ends
    // in the same warning and empty result as text that failed to parse.
    try {
      return Record::fromJson(*json);
    } catch (const ModelReadError&) {
    }
  }
  qWarning().noquote() << "[config] unreadable stored" << key.name << "ignored";
  return std::nullopt;
}

template <typename Record>
void writeRecord(LocalStorage& storage, const setting::TextKey& key, const Record& record) {
  storage.writeSetting(key, model_json::dump(record.toJson()));
}

}  // namespace

// The test is for presence, not content: an empty text handed back by the store still wins over
// the key's fallback. Nullopt is left for a key that has neither.
std::optional<QString> LocalStorage::readSetting(const setting::TextKey& key) const {
  if (auto value = store_.text(nameOf(key.name))) return value;
  if (key.fallback) return QString::fromUtf8(key.fallback);
  return std::nullopt;
}

int LocalStorage::readSetting(const setting::IntKey& key) const {
  const auto value = store_.integer(nameOf(key.name));
  // The range is checked before the cast because a value beyond int would not survive it: with a
  // 32-bit int, 2147483648 gives the fallback, while 2147483647 is returned as it is.
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return key.fallback;
  }
  return static_cast<int>(*value);
}

bool LocalStorage::readSetting(const setting::BoolKey& key) const {
  return store_.boolean(nameOf(key.name)).value_or(key.fallback);
}

void LocalStorage::writeSetting(const setting::TextKey& key, const QString& value) {
  store_.setText(nameOf(key.name), value);
}

void LocalStorage::writeSetting(const setting::IntKey& key, int value) {
  store_.setInteger(nameOf(key.name), value);
}

void LocalStorage::writeSetting(const setting::BoolKey& key, bool value) {
  store_.setBoolean(nameOf(key.name), value);
}

// Prefix and name are joined without a separator. An empty name leaves the bare prefix, so
// everything kept while no user name is known shares that one key.
QString LocalStorage::perUserKeyName(const setting::PerUserTextKey& key, const QString& userName) {
  return nameOf(key.prefix) + userName;
}

// Reads and parses the login record on each call and does not look at the sign-in flag, so the
// name outlasts saveIsLogin(false) for as long as the record is kept.
QString LocalStorage::currentUserName() const {
  const auto login = getLoginModel();
  return login && login->info ? login->info->username : QString();
}

std::optional<SettingLanguageModel> LocalStorage::getLanguageModel() const {
  return readRecord<SettingLanguageModel>(*this, setting::kLanguageModel);
}

void LocalStorage::saveLanguageModel(const SettingLanguageModel& model) {
  writeRecord(*this, setting::kLanguageModel, model);
}

std::optional<LoginModel> LocalStorage::getLoginModel() const {
  return readRecord<LoginModel>(*this, setting::kLoginModel);
}

// Nullopt removes the key rather than writing an empty record. The sign-in flag is not touched: if
// it stays true without a record, storedSignIn gives Unreadable.
void LocalStorage::saveLoginModel(const std::optional<LoginModel>& model) {
  if (model) {
    writeRecord(*this, setting::kLoginModel, *model);
  } else {
    removeSetting(setting::kLoginModel);
  }
}

// The flag decides first: when it is false the answer is None, even if a record is still kept.
// When it is true, a record that is missing, undecodable, without info or with an empty user name
// gives Unreadable.
LocalStorage::StoredSignIn LocalStorage::storedSignIn() const {
  if (!readSetting(setting::kIsLogin)) return StoredSignIn::None;
  const auto login = getLoginModel();
  const bool usable = login && login->info && !login->info->username.isEmpty();
  return usable ? StoredSignIn::Usable : StoredSignIn::Unreadable;
}

// Unreadable counts as signed out, so a true flag needs a record with a user name beside it.
bool LocalStorage::getIsLogin() const { return storedSignIn() == StoredSignIn::Usable; }

void LocalStorage::saveIsLogin(bool isLogin) { writeSetting(setting::kIsLogin, isLogin); }

std::optional<ConfigModel> LocalStorage::getConfigModel() const {
  return readRecord<ConfigModel>(*this, setting::kConfigModel);
}

void LocalStorage::saveConfigModel(const ConfigModel& model) {
  writeRecord(*this, setting::kConfigModel, model);
}

int LocalStorage::getEffectiveSeconds() const {
  const auto config = getConfigModel();
  // The default covers both a missing config and a config without seconds; a present 0 is returned
  // as 0.
  const auto seconds = config ? config->effectiveSeconds().seconds : std::nullopt;
  return seconds.value_or(setting::kDefaultEffectiveSeconds);
}

std::optional<AutoRefreshModel> LocalStorage::getAutoRefreshModel() const {
  return readRecord<AutoRefreshModel>(*this, setting::kAutoRefreshModel);
}

void LocalStorage::saveAutoRefreshModel(const AutoRefreshModel& model) {
  writeRecord(*this, setting::kAutoRefreshModel, model);
}

std::optional<QString> LocalStorage::getStorageUUID() const { return readSetting(setting::kUuid); }

void LocalStorage::saveUUID(const QString& uuid) { writeSetting(setting::kUuid, uuid); }

int LocalStorage::getEXNum() const { return readSetting(setting::kExnum); }

void LocalStorage::saveEXNum(int count) { writeSetting(setting::kExnum, count); }

QString LocalStorage::getBeginPort() const {
  return readSetting(setting::kBeginPort).value_or(QString());
}

// Stores the text unchecked and leaves the port table as it is; rangeValue parses the text when a
// table is built.
void LocalStorage::saveBeginPort(const QString& beginPort) {
  writeSetting(setting::kBeginPort, beginPort);
}

// The "0" applies when there is neither a stored text nor a key fallback. storedPortRange does not
// come through here and has its own fallback count, so the two can differ while nothing is stored.
QString LocalStorage::getPortNum() const {
  return readSetting(setting::kPortNum).value_or(QStringLiteral("0"));
}

void LocalStorage::savePortNum(const QString& portNum) { writeSetting(setting::kPortNum, portNum); }

// Asks the store alone: a key that has only a fallback gives false here, although readSetting
// returns a value for it.
bool LocalStorage::hasSetting(const char* name) const {
  return store_.contains(QString::fromLatin1(name));
}

void LocalStorage::removeSetting(const char* name) { store_.remove(QString::fromLatin1(name)); }

}  // namespace kiv::ui
