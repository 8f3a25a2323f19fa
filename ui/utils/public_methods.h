#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/todayList_model.h"
#include "utils/text_controller.h"

namespace kiv::ui {

class DeviceInfo;
class LocalStorage;

// The text with a zero-width space (U+200B) after every character, so that a
// one-line cell can be cut after any character. A character outside the
// basic plane stays whole.
QString breakWord(const QString& text);

// The flag of a country code: every letter A to Z of the trimmed, upper-cased
// text becomes its regional indicator symbol. Taiwan shows the flag of "CN".
QString GetCountryFlagWithStirng(const QString& country);

// The device identifier: the stored "uuid" when it is a UUID (36 hex digits
// and dashes), else a new one from the machine's identifier (see
// deviceIdentifier), stored before it is returned.
QString getUUID(LocalStorage& storage, const DeviceInfo& device);

// The LAN address of the device: the first IPv4 address of the first network
// interface that holds an address other than loopback and link-local ones;
// none when that interface has no IPv4 address or there is no interface. In
// a local run (a provider on loopback) it is 127.0.0.1.
std::optional<QString> getDeviceIP(const DeviceInfo& device);

// Fix-up of an IP input field after each change: once the new text has four
// characters without a "." among its last four, the last character becomes
// "." and the caret goes to the end (typing 1, 9, 2, 1 leaves "192.").
void correctInputIp(const QString& newText, TextController& controller);

// Remove, in place, every entry bound more than 86400 (or the given number
// of) seconds before `now`; exactly that old stays. An entry whose bind_time
// is not a decimal integer cannot be aged and stays.
void removeMoreThan24(QList<TodayListModel>& list, qint64 now);
void removeMoreThanSeconds(QList<TodayListModel>& list, qint64 seconds, qint64 now);

// True when the expiry time (Unix seconds) is earlier than `now`; false for none.
bool proxyIsExpired(std::optional<qint64> expireTime, qint64 now);

// The application's build number and version texts.
QString getPackageBuildNum();
QString getPackageVersionNum();

}  // namespace kiv::ui
