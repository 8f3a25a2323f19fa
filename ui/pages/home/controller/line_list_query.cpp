#include "pages/home/controller/line_list_query.h"

#include "pages/home/controller/line_list_part.h"
#include "utils/crypto_utils.h"

namespace kiv::ui {
namespace {

struct IpRange {
  QString start;
  QString end;
};

// A half-given range covers the given address's whole first octet; a range
// whose ends lie in different first octets is dropped. A given end without a
// readable first octet cannot be completed, so the request goes without a
// range rather than with a malformed one.
IpRange completedRange(const QString& start, const QString& end) {
  const auto startOctet = LineListPart::_extractFirstOctet(start);
  const auto endOctet = LineListPart::_extractFirstOctet(end);
  if (!start.isEmpty() && end.isEmpty()) {
    if (!startOctet) return {};
    return {start, QString::number(*startOctet) + QStringLiteral(".255.255.255")};
  }
  if (start.isEmpty() && !end.isEmpty()) {
    if (!endOctet) return {};
    return {QString::number(*endOctet) + QStringLiteral(".0.0.0"), end};
  }
  if (!start.isEmpty() && startOctet != endOctet) return {};
  return {start, end};
}

}  // namespace

LineListQuery lineListQueryFor(const FilterModel& filter, const LoginInfoModel& account, int num) {
  const IpRange range =
      completedRange(filter.startIp.value_or(QString()), filter.endIp.value_or(QString()));
  return LineListQuery{.user = CryptoUtils::tavroskEncrypto(account.username),
                       .pwd = account.pwd,
                       .city = filter.city.value_or(QString()),
                       .country = filter.country.value_or(QString()),
                       .endip = range.end,
                       .isp = filter.isp.value_or(QString()),
                       .num = num,
                       .startip = range.start,
                       .state = filter.state.value_or(QString()),
                       .zip = filter.zip.value_or(QString())};
}

}  // namespace kiv::ui
