#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "common/setting_keys.h"
#include "model/auto_refresh_model.h"
#include "model/config_model.h"
#include "model/country_model.h"
#include "model/favoriteList_model.h"
#include "model/isp_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "model/port_forward_model.h"
#include "model/port_table.h"
#include "model/postal_model.h"
#include "model/setting_language_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"
#include "utils/line_identity.h"

namespace kiv::ui {

class Clock;
class KeyValueStore;

// Country key to list, in the stored order.
template <typename Record>
using KeyedLists = QList<QPair<QString, QList<Record>>>;

// A stored list read whole, for code that must not act on a partial read:
// not stored at all, read in full, or stored but not readable in full (not a
// JSON list, or an entry that does not read as a record).
template <typename Record>
struct WholeRead {
  enum class State { Absent, Whole, Unreadable };
  State state = State::Absent;
  // Every stored record while Whole; empty otherwise.
  QList<Record> records{};

  bool isUnreadable() const { return state == State::Unreadable; }
};

// The settings and the lists the user interface keeps in its key-value
// store: plain settings and records, the per-user today list and API today
// list, the API history, the local port table, the cached location tables
// and the default billing model.
//
// Every operation reads, changes and writes its key in one step on the UI
// thread, so operations started back to back lose no change and a read sees
// every write made before it. Each read builds fresh records. A stored list
// with one unreadable entry keeps its readable ones: reads skip the bad entry
// (with a debug line), and the today-list additions keep it in the store as
// it is. Records that hold the account are never logged.
class LocalStorage {
 public:
  LocalStorage(KeyValueStore& store, const Clock& clock) : store_(store), clock_(clock) {}

  KeyValueStore& store() const { return store_; }

  // ---- Plain settings, by the entries of common/setting_keys.h ----

  std::optional<QString> readSetting(const setting::TextKey& key) const;
  int readSetting(const setting::IntKey& key) const;
  bool readSetting(const setting::BoolKey& key) const;
  void writeSetting(const setting::TextKey& key, const QString& value);
  void writeSetting(const setting::IntKey& key, int value);
  void writeSetting(const setting::BoolKey& key, bool value);
  bool hasSetting(const char* name) const;
  template <typename Key>
  bool hasSetting(const Key& key) const {
    return hasSetting(key.name);
  }
  void removeSetting(const char* name);
  template <typename Key>
  void removeSetting(const Key& key) {
    removeSetting(key.name);
  }

  // A per-user key for the given user name.
  static QString perUserKeyName(const setting::PerUserTextKey& key, const QString& userName);
  // The user name of the stored sign-in record; empty when nobody is signed in.
  QString currentUserName() const;

  // "LanguageModel"; none when absent or unreadable.
  std::optional<SettingLanguageModel> getLanguageModel() const;
  void saveLanguageModel(const SettingLanguageModel& model);
  // "LoginModel"; none when absent or unreadable (the stored text is kept).
  std::optional<LoginModel> getLoginModel() const;
  // None removes the record (sign-out).
  void saveLoginModel(const std::optional<LoginModel>& model);
  // The stored sign-in: none ("IsLogin" not set), a record of an account
  // (one that reads, with a user name), or the flag set without one. The
  // per-user lists are keyed by the record's user name: without it they
  // are nobody's, and nothing may act on them.
  enum class StoredSignIn { None, Usable, Unreadable };
  StoredSignIn storedSignIn() const;
  // Signed in: "IsLogin" set and a record of an account stored. A flag
  // without a readable record counts as signed out.
  bool getIsLogin() const;
  void saveIsLogin(bool isLogin);
  // "ConfigModel"; none when absent or unreadable.
  std::optional<ConfigModel> getConfigModel() const;
  void saveConfigModel(const ConfigModel& model);
  // Age limit in seconds of the locally kept today entries: the stored
  // configuration's effective_time when it is a positive whole number, else
  // 86400.
  int getEffectiveSeconds() const;
  // "AutoRefreshModel"; none when absent or unreadable.
  std::optional<AutoRefreshModel> getAutoRefreshModel() const;
  void saveAutoRefreshModel(const AutoRefreshModel& model);
  // "uuid", the device identifier as stored.
  std::optional<QString> getStorageUUID() const;
  void saveUUID(const QString& uuid);
  // "Exnum", the line-list request count; 100 when absent.
  int getEXNum() const;
  void saveEXNum(int count);
  // "BeginPort" as stored; the empty text when absent. Saved without checks.
  QString getBeginPort() const;
  void saveBeginPort(const QString& beginPort);
  // "PortNum" as stored; "0" when absent. Saved without checks.
  QString getPortNum() const;
  void savePortNum(const QString& portNum);

  // ---- Today lists (per user, newest first) ----

  // The user's today list without entries as old as the effective time or
  // older; none when nothing is stored. Entries whose bind time is not a
  // decimal integer cannot be aged and are kept.
  std::optional<QList<TodayListModel>> getTodayList() const;
  // Stores the list as given, in its order and unfiltered.
  void updateTodayList(const QList<TodayListModel>& list);
  // Puts the entry at the front of the stored list.
  void addTodayList(const TodayListModel& entry);

  std::optional<QList<TodayListModel>> getAPITodayList() const;
  void updateAPITodayList(const QList<TodayListModel>& list);
  // Frees the port in the older entries (empty BindPort, port 0, not bound),
  // then puts the entry at the front.
  void addAPITodayList(const TodayListModel& entry, std::optional<int> port);
  // addAPITodayList for each entry in order (its port, when it has one),
  // in one write.
  void addAPITodayEntries(const QList<TodayListModel>& entries);
  // Forgets the user's API today list.
  void RemoveLocaAPITodayList();
  // Removes from the list, in place, the entries older than the given seconds
  // (exactly that old stays) and stores what remains as the API today list.
  void removeAPIMoreThanSeconds(QList<TodayListModel>& list, qint64 seconds);

  // The user's stored today list and API today list as they are, without the
  // age filter and without skipping unreadable entries.
  WholeRead<TodayListModel> readWholeTodayList() const;
  WholeRead<TodayListModel> readWholeAPITodayList() const;

  // ---- API history (shared by all users, newest first) ----
  //
  // It keeps the entries younger than the effective time (an entry whose
  // bind time is no number cannot be aged and stays), at most
  // setting::kApiHistoryLimit of them: reads see no more, and each addition
  // stores no more.

  std::optional<QList<TodayListModel>> getApiHistoryList() const;
  void updateApiHistoryList(const QList<TodayListModel>& list);
  // Puts the entries at the front one by one, so the last given ends first.
  void addApiHistoryList(const QList<TodayListModel>& entries);

  // ---- Local port table ----
  //
  // The default rows are the free rows "BeginPort" .. "BeginPort"+"PortNum"-1
  // (30000 and 50 while a key is absent). The rules that change the table
  // live in StoredPortTable; storage only reads and stores it.

  // The stored table; rebuilds and stores the default rows when none (or "[]")
  // is stored.
  QList<PortForwardModel> getPortForwardList();
  // The stored table as it is, without rebuilding a missing one.
  WholeRead<PortForwardModel> readWholePortForwardList() const;
  // The stored rows; none when nothing (or nothing readable as a list) is
  // stored. Rows that do not read are left out.
  std::optional<QList<PortForwardModel>> storedPortForwardRows() const;
  // The stored port range: "BeginPort" and "PortNum", 30000 and 50 while a
  // key is absent or not a number.
  struct PortRange {
    int begin;
    int count;
    qint64 last() const { return qint64(begin) + count - 1; }
  };
  PortRange storedPortRange() const;
  // Stores the table as given.
  void storePortForwardList(const QList<PortForwardModel>& rows);

  // ---- Cached location tables and billing model ----

  std::optional<KeyedLists<PostalModel>> getPostalJsonMap() const;
  std::optional<KeyedLists<IspModel>> getIspJsonMap() const;
  std::optional<QList<CountryModel>> getAreaJsonList() const;

  // "DefualDM": 0 per-IP billing, anything else traffic billing.
  void LocaAddDefualDM(int model);
  int LocaGetDefualDM() const;

 private:
  friend class LocalStorageAccess;

  KeyValueStore& store_;
  const Clock& clock_;
};

}  // namespace kiv::ui
