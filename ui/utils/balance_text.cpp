#include "utils/balance_text.h"

namespace kiv::ui {

QString ipBalanceText(int ips) { return QString::number(ips); }

QString flowBalanceText(int units) {
  QString text = QString::number(units / 1000.0, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

QString topBarBalanceText(bool isLogin, bool isFlowBilling, int currentBalance) {
  if (!isLogin) return QString::fromLatin1(kHiddenBalance);
  return isFlowBilling ? flowBalanceText(currentBalance) : ipBalanceText(currentBalance);
}

QString panelIpBalanceText(bool isLogin, bool isBalanceFailed, int ips) {
  if (!isLogin && !isBalanceFailed) return QString::fromLatin1(kHiddenBalance);
  return ipBalanceText(ips);
}

QString panelFlowBalanceText(bool isLogin, bool isBalanceFailed, int units) {
  if (!isLogin && !isBalanceFailed) return QString::fromLatin1(kHiddenBalance);
  return flowBalanceText(units);
}

}  // namespace kiv::ui
