// The port menu of a list row: which ports it offers, the balance gate of a
// line, and the binding of the chosen port.
#include "common/effects.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

// Entry ids carry the choice back to showIpMenu: "port:8001" binds port 8001 once the prefix is
// cut off, and the prefix keeps port entries apart from the forwarding row.
constexpr char kPortPrefix[] = "port:";
constexpr char kForwardingId[] = "forwarding";
// Longer port lists scroll.
constexpr int kPortListMaxHeight = 330;

// The stored port range; none when either number is not whole (the settings
// screens store only whole numbers, so the range row is simply left out).
struct PortRange {
  qint64 first = 0;
  qint64 count = 0;
  // The last port is included: first 8000 and count 10 end at 8009.
  qint64 last() const { return first + count - 1; }
};
std::optional<PortRange> storedPortRange(LocalStorage& storage) {
  const auto first = readDecimalInteger(storage.getBeginPort());
  const auto count = readDecimalInteger(storage.getPortNum());
  if (!first || !count) return std::nullopt;
  return PortRange{*first, *count};
}

// The order decides when a row carries several models: favourite wins over today, and today over
// line.
SetPortType bindingTypeOf(const HomePageController::PortMenuRow& row) {
  if (row.favorite) return SetPortType::fromFavoriteList;
  if (row.today) return SetPortType::fromTodayList;
  if (row.line) return SetPortType::fromProxyList;
  return SetPortType::other;
}

}  // namespace

void HomePageController::showIpMenu(const QPoint& at, Qt::MouseButtons buttons, int menuType,
                                    const PortMenuRow& row) {
  // Compares the whole button set, so a right click with another button held down opens nothing.
  if (buttons != Qt::RightButton) return;
  const QList<MenuEntry> entries = portMenuEntries(menuType, row);
  closeAllPopupView();
  services_.effects.openMenu(
      at, entries, whileAlive([this, menuType, row](const std::optional<QString>& chosen) {
        // No value means the menu was closed without a choice.
        if (!chosen) return;
        if (*chosen == QLatin1String(kForwardingId)) {
          askToBindPortRange();
        } else if (chosen->startsWith(QLatin1String(kPortPrefix))) {
          choosePortFor(chosen->mid(int(qstrlen(kPortPrefix))), menuType, row);
        }
      }));
}

QList<MenuEntry> HomePageController::portMenuEntries(int menuType, const PortMenuRow& row) const {
  // A favourite that is not online offers no ports, unless the row also carries a today entry.
  if (row.favorite && !row.today && row.favorite->status != QStringLiteral("Online")) return {};
  const bool isStatic = menuType == kStaticIpMenu;
  const bool isLineList = !row.today && !row.favorite;

  MenuEntry forward{.id = QString(),
                    .text = trKey("Forward Port To Proxy"),
                    .submenuMaxHeight = kPortListMaxHeight};
  for (const PortForwardModel& port : portBindings->portForwardList.value()) {
    const char* mark = port.isUsed() ? "(used)" : "(free)";
    forward.submenu.append({QLatin1String(kPortPrefix) + port.port, port.port + trKey(mark)});
  }
  QList<MenuEntry> entries{forward};

  const auto range = storedPortRange(services_.storage);
  // The range row needs a readable stored range and a filled port table, and is offered only for
  // plain lines, not for today, favourite or static rows.
  const bool showForwarding =
      range && !portBindings->portForwardList.value().isEmpty() && isLineList && !isStatic;
  if (showForwarding) {
    entries.append(
        {QLatin1String(kForwardingId),
         trKey("Forwarding") + QStringLiteral(":%1 - %2").arg(range->first).arg(range->last())});
  }
  return entries;
}

// Binds nothing itself: it fills in the count and opens the group tip view. While a batch is
// running the choice is ignored.
void HomePageController::askToBindPortRange() {
  if (batchBinding->isBatchBinding.value()) return;
  LocalStorage& storage = services_.storage;
  const auto range = storedPortRange(storage);
  debugPrint(QStringLiteral("[CustomRenderView] SonTap: isHidden=true, portNum=%1, "
                            "isLineList=true, isStatic=false, StarPort=%2, EndPort=%3")
                 .arg(storage.getPortNum())
                 .arg(range ? range->first : 0)
                 .arg(range ? range->last() : 0));
  batchBinding->batchBindCountText = storage.getPortNum();
  chrome.showGroupTipView = true;
}

// Static rows bind at once, today and favourite rows bind without a balance check, and a plain
// line binds only after the balance has been read and is at least 1.
void HomePageController::choosePortFor(const QString& port, int menuType, const PortMenuRow& row) {
  if (menuType == kStaticIpMenu) {
    binding->setStaticPortSession(port, row.staticIp, true);
    return;
  }
  // Port and row are captured by value because a line's binding runs after the balance answers,
  // when the caller's references may be gone.
  const auto bind = [this, port, row] {
    binding->MiansetPortSession(port, bindingTypeOf(row), row.favorite, row.line, row.today,
                                {.isLoading = true});
    // Binding can use up balance, so both figures are asked for again.
    getIpsNumber();
    getFlowNumber();
  };
  const bool isLine = row.line && !row.today && !row.favorite;
  if (!isLine) {
    bind();
    return;
  }
  // A line is charged on binding: both balances are asked for first. A
  // balance that could not be read binds nothing, and only one that was read
  // and is too low asks for a recharge.
  const auto settle = [this, bind](std::optional<int> ips, std::optional<int> flow) {
    // Only the balance of the current billing mode decides, and the mode is read when the answers
    // are in. With ips 0 and flow 500, IP billing shows the balance alert while flow billing
    // binds.
    const std::optional<int> balance = isIpBilling.value() ? ips : flow;
    if (!balance) return;
    if (*balance >= 1) {
      bind();
    } else if (isIpBilling.value()) {
      showInsufficientIpBalanceAlert();
    } else {
      services_.effects.showInfo(trKey("Your Flow number has been used up, please renew."));
    }
  };
  // The flow balance is requested from within the answer to the IP balance, so settle runs once,
  // with both results at hand.
  getIpsNumber(true, false, whileAlive([this, settle](std::optional<int> ips) {
                 getFlowNumber(true, [settle, ips](std::optional<int> flow) { settle(ips, flow); });
               }));
}

}  // namespace kiv::ui
