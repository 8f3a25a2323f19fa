#pragma once

#include <QString>

#include <optional>

#include "common/setting_keys.h"
#include "pages/home/model/auto_refresh_model.h"
#include "pages/home/model/config_model.h"
#include "pages/home/model/setting_language_model.h"
#include "pages/login/model/login_model.h"
#include "utils/key_value_store.h"

// Plain settings of the user interface, over the shared key-value store.
// Every operation touches one key in one step on the UI thread, so a read
// always sees the writes made before it.
namespace kiv::ui {

// Typed access by the entries of common/setting_keys.h.
std::optional<QString> readSetting(const setting::TextKey& key);
int readSetting(const setting::IntKey& key);
bool readSetting(const setting::BoolKey& key);
void writeSetting(const setting::TextKey& key, const QString& value);
void writeSetting(const setting::IntKey& key, int value);
void writeSetting(const setting::BoolKey& key, bool value);
template <typename Key>
bool hasSetting(const Key& key) {
  return KeyValueStore::shared().contains(QString::fromLatin1(key.name));
}
template <typename Key>
void removeSetting(const Key& key) {
  KeyValueStore::shared().remove(QString::fromLatin1(key.name));
}

// A per-user key for the given user name.
QString perUserKeyName(const setting::PerUserTextKey& key, const QString& userName);
// The user name of the stored sign-in record; empty when nobody is signed in.
QString currentUserName();

// "LanguageModel"; none when absent or unreadable.
std::optional<SettingLanguageModel> getLanguageModel();
void saveLanguageModel(const SettingLanguageModel& model);

// "LoginModel"; none when absent or unreadable (the stored text is kept).
std::optional<LoginModel> getLoginModel();
// None removes the record (sign-out).
void saveLoginModel(const std::optional<LoginModel>& model);

// "IsLogin", false when absent.
bool getIsLogin();
void saveIsLogin(bool isLogin);

// "ConfigModel"; none when absent or unreadable.
std::optional<ConfigModel> getConfigModel();
void saveConfigModel(const ConfigModel& model);
// Age limit in seconds of the locally kept today entries: the stored
// configuration's effective_time read as a decimal integer, else 86400.
int getEffectiveSeconds();

// "AutoRefreshModel"; none when absent or unreadable.
std::optional<AutoRefreshModel> getAutoRefreshModel();
void saveAutoRefreshModel(const AutoRefreshModel& model);

// "uuid", the device identifier as stored.
std::optional<QString> getStorageUUID();
void saveUUID(const QString& uuid);

// "Exnum", the line-list request count; 100 when absent.
int getEXNum();
void saveEXNum(int count);

// "BeginPort" as stored; the empty text when absent. Saved without checks.
QString getBeginPort();
void saveBeginPort(const QString& beginPort);
// "PortNum" as stored; "0" when absent. Saved without checks.
QString getPortNum();
void savePortNum(const QString& portNum);

}  // namespace kiv::ui
