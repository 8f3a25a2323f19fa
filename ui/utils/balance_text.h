#pragma once

#include <QString>

#include <optional>

namespace kiv::ui {

// How balances are shown: an IP balance as a whole number; a traffic balance,
// counted in units of which 1000 make one "G", in G with a fractional part
// always shown (1500 gives "1.5", 2000 gives "2.0"); "****" where the balance
// may not be shown.
inline constexpr char kHiddenBalance[] = "****";
QString ipBalanceText(int ips);
QString flowBalanceText(int units);

// What stands for a balance that has not been read.
inline constexpr char kUnreadBalance[] = "--";

// The top bar's number: hidden while signed out, else the active mode's
// ("--" until it was read).
QString topBarBalanceText(bool isLogin, bool isFlowBilling, std::optional<int> currentBalance);

// The billing panel's numbers: hidden only while signed out with no failed
// balance request (after a refusal the panel shows what it has); "--" for
// one not read.
QString panelIpBalanceText(bool isLogin, bool isBalanceFailed, std::optional<int> ips);
QString panelFlowBalanceText(bool isLogin, bool isBalanceFailed, std::optional<int> units);

}  // namespace kiv::ui
