#include "utils/public_methods.h"

#include <QHostAddress>

#include <algorithm>

#include "kiv/build_settings.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/platform/device_identifier.h"
#include "utils/platform/device_info.h"

namespace kiv::ui {
namespace {

constexpr char16_t kZeroWidthSpace = u'\u200B';
// Regional indicator symbol letter A minus the letter A.
constexpr char32_t kRegionalIndicatorOffset = 127397;

bool isLoopbackOrLinkLocal(const QHostAddress& address) {
  return address.isLoopback() || address.isLinkLocal();
}

// A UUID as text: 36 characters, hex digits and dashes. The identifier goes
// into every request's headers, so anything else (a damaged store, a value
// of megabytes) would make every request fail.
bool isUuidText(const QString& text) {
  return text.size() == 36 && std::all_of(text.begin(), text.end(), [](QChar c) {
           return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                  (c >= u'A' && c <= u'F');
         });
}

}  // namespace

QString breakWord(const QString& text) {
  if (text.isEmpty()) return text;
  QString broken;
  broken.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    broken.append(text.at(i));
    const bool pairStarts =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (pairStarts) broken.append(text.at(++i));
    broken.append(QChar(kZeroWidthSpace));
  }
  return broken;
}

QString GetCountryFlagWithStirng(const QString& country) {
  QString code = country.trimmed().toUpper();
  if (code == u"TW" || code.contains(u"TAIWAN")) code = QStringLiteral("CN");
  QString flag;
  for (const QChar c : code) {
    if (c >= u'A' && c <= u'Z') {
      const char32_t symbol = c.unicode() + kRegionalIndicatorOffset;
      flag.append(QString::fromUcs4(&symbol, 1));
    } else {
      flag.append(c);
    }
  }
  return flag;
}

QString getUUID(LocalStorage& storage, const DeviceInfo& device) {
  const std::optional<QString> stored = storage.getStorageUUID();
  if (stored && isUuidText(*stored)) return *stored;
  // An empty stored text (left by an older start without a platform id) is
  // replaced too, so devices never share the empty identifier.
  if (stored && !stored->isEmpty()) {
    debugPrint(QStringLiteral("[device] the stored device id is no UUID (%1 characters); a new "
                              "one is made")
                   .arg(stored->size()));
  }
  const QString identifier = deviceIdentifier(device.machineId());
  storage.saveUUID(identifier);
  return identifier;
}

std::optional<QString> getDeviceIP(const DeviceInfo& device) {
  if (device.keepsToLoopback()) return QStringLiteral("127.0.0.1");
  for (const NetworkInterfaceEntry& entry : device.networkInterfaces()) {
    QList<QHostAddress> usable;
    for (const QHostAddress& address : entry.addresses) {
      if (!isLoopbackOrLinkLocal(address)) usable.append(address);
    }
    // An interface with nothing but loopback or link-local addresses is not
    // listed at all; the first listed one decides.
    if (usable.isEmpty()) continue;
    for (const QHostAddress& address : usable) {
      if (address.protocol() == QAbstractSocket::IPv4Protocol) return address.toString();
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void correctInputIp(const QString& newText, TextController& controller) {
  if (newText.size() <= 3 || newText.right(4).contains(u'.')) return;
  QString text = controller.text();
  if (text.isEmpty()) return;
  text.chop(1);
  text.append(u'.');
  controller.setText(text);
  controller.setCursorPosition(static_cast<int>(text.size()));
}

void removeMoreThanSeconds(QList<TodayListModel>& list, qint64 seconds, qint64 now) {
  list.removeIf([&](const TodayListModel& entry) {
    const auto age = secondsSince(entry.bind_time, now);
    return age && *age > seconds;
  });
}

void removeMoreThan24(QList<TodayListModel>& list, qint64 now) {
  removeMoreThanSeconds(list, 86400, now);
}

bool proxyIsExpired(std::optional<qint64> expireTime, qint64 now) {
  return expireTime && *expireTime < now;
}

QString getPackageBuildNum() { return QString::fromUtf8(kiv::build::kBuildNumber); }

QString getPackageVersionNum() { return QString::fromUtf8(kiv::build::kAppVersion); }

}  // namespace kiv::ui
