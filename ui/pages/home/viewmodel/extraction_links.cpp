/*
 * Turns a filter and an origin into a batch_get_ip address in two steps: first the values with
 * their defaults, then compose(), which encodes and joins them. The auto-proxy link starts from
 * the same values as the form's link, but a locked auth value can replace the current one and the
 * IP range is sent too. Nothing is stored between calls.
 */
#include "pages/home/viewmodel/extraction_links.h"

#include <QUrl>

namespace kiv::ui {
namespace {

// Missing and empty count alike: a cleared number field still asks for "10".
QString orDefault(const std::optional<QString>& value, const QString& fallback) {
  return value && !value->isEmpty() ? *value : fallback;
}

QString authFor(const LinkOrigin& origin) {
  return origin.ipBilling ? QStringLiteral("0") : QStringLiteral("1");
}

QString encoded(const QString& value) {
  // Percent-encoded text is plain ASCII, so Latin-1 loses nothing; "a&b" becomes "a%26b".
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString compose(const LinkOrigin& origin, const ExtractionLinkValues& v, bool withRange) {
  QString link = QStringLiteral("http://%1:%2/api/batch_get_ip").arg(origin.host).arg(origin.port);
  // The keys bring their own separators, so "?num=" must stay first. These nine are sent even when
  // a value is empty: an empty format gives "&t=".
  const std::pair<const char*, const QString*> keys[] = {
      {"?num=", &v.num},   {"&country=", &v.country}, {"&state=", &v.state},
      {"&city=", &v.city}, {"&isp=", &v.isp},         {"&zip=", &v.zip},
      {"&t=", &v.format},  {"&port=", &v.port},       {"&auth=", &v.auth}};
  for (const auto& [key, value] : keys) link += QLatin1String(key) + encoded(*value);
  // The two ends are independent: a range with only a start sends "&startip=" and no "&endip=".
  if (withRange && !v.startIp.isEmpty()) link += QStringLiteral("&startip=") + encoded(v.startIp);
  if (withRange && !v.endIp.isEmpty()) link += QStringLiteral("&endip=") + encoded(v.endIp);
  return link;
}

}  // namespace

ExtractionLinkValues apiLinkValues(const FilterModel& filter, const LinkOrigin& origin) {
  const QString random = QStringLiteral("random");
  return {
      .num = orDefault(filter.num, QStringLiteral("10")),
      .country = orDefault(filter.country, random),
      .state = orDefault(filter.state, random),
      .city = orDefault(filter.city, random),
      .isp = orDefault(filter.isp, random),
      .zip = orDefault(filter.zip, random),
      // Only a missing format takes the default; an empty one stays empty.
      .format = filter.format.value_or(QStringLiteral("txt")),
      .port = orDefault(filter.port, QStringLiteral("50000")),
      .auth = authFor(origin),
      .startIp = filter.startIp.value_or(QString()),
      .endIp = filter.endIp.value_or(QString()),
  };
}

ExtractionLinkValues autoProxyLinkValues(const FilterModel& filter, const LinkOrigin& origin) {
  ExtractionLinkValues values = apiLinkValues(filter, origin);
  // A running loop keeps the billing mode it started in.
  if (origin.authLock) values.auth = *origin.authLock;
  return values;
}

QString composeApiLink(const FilterModel& filter, const LinkOrigin& origin) {
  return compose(origin, apiLinkValues(filter, origin), false);
}

QString composeAutoProxyLink(const FilterModel& filter, const LinkOrigin& origin) {
  return compose(origin, autoProxyLinkValues(filter, origin), true);
}

}  // namespace kiv::ui
