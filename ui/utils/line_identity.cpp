#include "utils/line_identity.h"

#include "utils/crypto_utils.h"

namespace kiv::ui {
namespace {

// A serial that is no message (a plain one, a damaged store) is taken as it is.
QString plainSerial(const QString& sn) {
  try {
    return CryptoUtils::tavroskDecrypto(sn);
  } catch (const CryptoError&) {
    return sn;
  }
}

}  // namespace

LineIdentity LineIdentity::ofSerial(const QString& sn) {
  return {.serial = sn.isEmpty() ? QString() : plainSerial(sn), .staticIp = {}};
}

LineIdentity LineIdentity::ofStaticIp(const QString& ip) { return {.serial = {}, .staticIp = ip}; }

LineIdentity LineIdentity::ofRow(const PortForwardModel& row) {
  if (!row.isUsed()) return {};
  if (row.type == kPortFromStaticIP) {
    return row.staticIPModel && row.staticIPModel->ip ? ofStaticIp(*row.staticIPModel->ip)
                                                      : LineIdentity{};
  }
  if (row.lineModel) return ofSerial(row.lineModel->sn);
  if (row.todayListModel) return ofSerial(row.todayListModel->sn);
  if (row.favoriteListModel) return ofSerial(row.favoriteListModel->sn);
  return {};
}

}  // namespace kiv::ui
