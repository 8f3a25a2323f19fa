#pragma once

// Every key of the settings store with its kind and the value an absent key
// reads as. Code reads and writes settings through these entries (see
// common/config.h), never through key texts of its own.
namespace kiv::ui::setting {

// A text; an absent key reads as the fallback, or as none when there is none.
struct TextKey {
  const char* name;
  const char* fallback = nullptr;
};
struct IntKey {
  const char* name;
  int fallback;
};
struct BoolKey {
  const char* name;
  bool fallback;
};
// A text kept once per user: the prefix joined, with nothing between, to the
// signed-in user's name (the empty text when nobody is signed in).
struct PerUserTextKey {
  const char* prefix;
};

// Records kept as their JSON text.
inline constexpr TextKey kLanguageModel{"LanguageModel"};
inline constexpr TextKey kLoginModel{"LoginModel"};
inline constexpr TextKey kConfigModel{"ConfigModel"};
inline constexpr TextKey kAutoRefreshModel{"AutoRefreshModel"};

inline constexpr BoolKey kIsLogin{"IsLogin", false};
// The device identifier.
inline constexpr TextKey kUuid{"uuid"};
// The line-list request count.
inline constexpr IntKey kExnum{"Exnum", 100};
// The local port range, both as decimal texts.
inline constexpr TextKey kBeginPort{"BeginPort", ""};
inline constexpr TextKey kPortNum{"PortNum", "0"};
// Default billing model: 0 per-IP billing, anything else traffic billing.
inline constexpr IntKey kDefaultBillingModel{"DefualDM", 0};
// Upper-case country codes joined by ","; empty for no limit.
inline constexpr TextKey kLimitCountry{"Limit Country"};
// The line freeze time in whole hours, as the settings pane saved it (a
// decimal text); absent when none is set. Only that pane reads it.
inline constexpr TextKey kFreezeTime{"FreezeTime"};

// Locally kept lists (JSON arrays of records).
inline constexpr TextKey kPortForwardListData{"PortForwardListData"};
inline constexpr PerUserTextKey kTodayListData{"TodayListData"};
inline constexpr PerUserTextKey kApiTodayList{"kAPITodayList"};
inline constexpr TextKey kApiHistoryList{"ApiHistoryList"};
// The most entries the API history keeps: each report rewrites it whole.
inline constexpr int kApiHistoryLimit = 1000;

// Cached location tables (JSON texts).
inline constexpr TextKey kPostalJson{"postal_json"};
inline constexpr TextKey kIspJson{"isp_json"};
inline constexpr TextKey kAreaJson{"area_json"};

// Every key this program writes, by name or (per user) by prefix: a file
// that holds none of them was not written by it.
inline constexpr const char* kWrittenNames[] = {kLanguageModel.name,
                                                kLoginModel.name,
                                                kConfigModel.name,
                                                kAutoRefreshModel.name,
                                                kIsLogin.name,
                                                kUuid.name,
                                                kExnum.name,
                                                kBeginPort.name,
                                                kPortNum.name,
                                                kDefaultBillingModel.name,
                                                kLimitCountry.name,
                                                kFreezeTime.name,
                                                kPortForwardListData.name,
                                                kApiHistoryList.name,
                                                kPostalJson.name,
                                                kIspJson.name,
                                                kAreaJson.name};
inline constexpr const char* kWrittenPrefixes[] = {kTodayListData.prefix, kApiTodayList.prefix};

// The port range that the port table falls back on while "BeginPort" or
// "PortNum" is absent (the settings pane stores its own defaults at start).
inline constexpr int kPortTableFallbackBegin = 30000;
inline constexpr int kPortTableFallbackCount = 50;
// Age limit in seconds of locally kept today entries without a usable
// effective time in the stored configuration.
inline constexpr int kDefaultEffectiveSeconds = 86400;

}  // namespace kiv::ui::setting
