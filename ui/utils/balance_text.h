#pragma once

#include <QString>

namespace kiv::ui {

// How balances are shown: an IP balance as a whole number; a traffic balance,
// counted in units of which 1000 make one "G", in G with a fractional part
// always shown (1500 gives "1.5", 2000 gives "2.0"); "****" where the balance
// may not be shown.
inline constexpr char kHiddenBalance[] = "****";
QString ipBalanceText(int ips);
QString flowBalanceText(int units);

// The top bar's number: hidden while signed out, else the active mode's.
QString topBarBalanceText(bool isLogin, bool isFlowBilling, int currentBalance);

// The billing panel's numbers: hidden only while signed out with no failed
// balance request (after a refusal the panel shows what it has).
QString panelIpBalanceText(bool isLogin, bool isBalanceFailed, int ips);
QString panelFlowBalanceText(bool isLogin, bool isBalanceFailed, int units);

}  // namespace kiv::ui
