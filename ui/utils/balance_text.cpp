/*
 * Formats balances for display; the hidden mark is tested first, then the unread mark, and only a
 * value that passes both is formatted as a number.
 */
#include "utils/balance_text.h"

namespace kiv::ui {

QString ipBalanceText(int ips) { return QString::number(ips); }

QString flowBalanceText(int units) {
  // Fifteen significant digits hold any int divided by 1000 exactly as written, with at most seven
  // digits before the point and three after; 2000 gives "2" here and gets its ".0" below.
  QString text = QString::number(units / 1000.0, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

QString topBarBalanceText(bool isLogin, bool isFlowBilling, std::optional<int> currentBalance) {
  if (!isLogin) return QString::fromLatin1(kHiddenBalance);
  if (!currentBalance) return QString::fromLatin1(kUnreadBalance);
  return isFlowBilling ? flowBalanceText(*currentBalance) : ipBalanceText(*currentBalance);
}

QString panelIpBalanceText(bool isLogin, bool isBalanceFailed, std::optional<int> ips) {
  // Signed out after a failed request, 5 still gives "5" and no value gives "--".
  if (!isLogin && !isBalanceFailed) return QString::fromLatin1(kHiddenBalance);
  return ips ? ipBalanceText(*ips) : QString::fromLatin1(kUnreadBalance);
}

QString panelFlowBalanceText(bool isLogin, bool isBalanceFailed, std::optional<int> units) {
  if (!isLogin && !isBalanceFailed) return QString::fromLatin1(kHiddenBalance);
  return units ? flowBalanceText(*units) : QString::fromLatin1(kUnreadBalance);
}

}  // namespace kiv::ui
