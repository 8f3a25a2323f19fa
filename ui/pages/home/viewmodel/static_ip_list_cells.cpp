/*
 * Computes what the static-IP list shows from a record and a time the caller passes in, and counts
 * the records close to expiry. Expiry times are in seconds while the cells' clock is in
 * milliseconds, so each comparison converts one of them first. The expiry verdict comes from
 * proxyIsExpired throughout, which keeps text, colour and count in agreement.
 */
#include "pages/home/viewmodel/static_ip_list_cells.h"

#include <QDateTime>

#include <algorithm>

#include "lang/tr.h"
#include "pages/home/viewmodel/line_list_cells.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

constexpr qint64 kMillisecondsPerDay = 86'400'000;

// The country code a region such as "US-TX" starts with.
QString countryOfRegion(const QString& region) { return region.section(QLatin1Char('-'), 0, 0); }

QVariant staticIpCellText(const StaticIPModel& staticIp, StaticIpColumn column,
                          qint64 nowMilliseconds) {
  switch (column) {
    case StaticIpColumn::Ip:
      return staticIp.ip.value_or(QString());
    case StaticIpColumn::Ping:
      return staticIp.ping.value_or(QStringLiteral("32"));
    case StaticIpColumn::Country:
      return staticIp.region.value_or(QString());
    case StaticIpColumn::BindPort:
      return staticIp.bindPort.value_or(QString());
    case StaticIpColumn::Usable:
      return proxyIsExpired(staticIp.expire_time, nowMilliseconds / 1000) ? trKey("False")
                                                                          : trKey("True");
    case StaticIpColumn::ExpireTime:
      return QDateTime::fromSecsSinceEpoch(staticIp.expire_time)
          .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case StaticIpColumn::DaysRemaining:
      return QString::number(staticIpDaysRemaining(staticIp.expire_time, nowMilliseconds)) +
             trKey(" days");
    case StaticIpColumn::Count:
      break;
  }
  return {};
}

}  // namespace

// The seconds are scaled up before dividing, so the milliseconds of the clock still count. An IP
// that expired an hour ago gives -3,600,000 / 86,400,000 = 0 days, though its usable cell already
// says "False".
qint64 staticIpDaysRemaining(qint64 expireSeconds, qint64 nowMilliseconds) {
  return (expireSeconds * 1000 - nowMilliseconds) / kMillisecondsPerDay;
}

QVariant staticIpListCell(const StaticIPModel& staticIp, StaticIpColumn column, int role,
                          qint64 nowMilliseconds) {
  switch (role) {
    case Qt::DisplayRole:
      return staticIpCellText(staticIp, column, nowMilliseconds);
    case kCountryFlagRole:
      if (column != StaticIpColumn::Country || !staticIp.region) return {};
      // The text of this column keeps the full region; only the flag lookup needs the part before
      // the hyphen. A region without a hyphen is passed whole.
      return GetCountryFlagWithStirng(countryOfRegion(*staticIp.region));
    case kUsableRole:
      if (column != StaticIpColumn::Usable) return {};
      // A plain bool, so the colour does not depend on the translated text.
      return !proxyIsExpired(staticIp.expire_time, nowMilliseconds / 1000);
    default:
      return {};
  }
}

// Expired IPs must be excluded first, since their negative difference would pass the upper limit.
// The limit is inclusive: at 1,000,000 an expiry of 1,604,800 counts and 1,604,801 does not.
int expiringSoonCount(const QList<StaticIPModel>& list, qint64 nowSeconds) {
  return int(std::count_if(list.begin(), list.end(), [nowSeconds](const StaticIPModel& ip) {
    return !proxyIsExpired(ip.expire_time, nowSeconds) &&
           ip.expire_time - nowSeconds <= kExpiringSoonSeconds;
  }));
}

}  // namespace kiv::ui
