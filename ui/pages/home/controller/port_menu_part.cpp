/*
 * Builds the port menu of a list row and binds the row's record to the port chosen in it. The
 * choice travels as the entry's id, either "port:" with the port behind it or the id of the whole
 * range, and the menu's callback takes it apart. Static IPs, today entries and favourites are
 * bound straight away. A plain line first waits for two balance requests, and the balance of the
 * active billing mode decides.
 */
#include "pages/home/controller/port_menu_part.h"

#include "common/effects.h"
#include "common/services.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"

namespace kiv::ui {
namespace {

constexpr char kPortPrefix[] = "port:";
constexpr char kForwardingId[] = "forwarding";
// Longer port lists scroll.
constexpr int kPortListMaxHeight = 330;

// The stored port range; none when either number is not whole (the settings
// screens store only whole numbers, so the range row is simply left out).
struct PortRange {
  qint64 first = 0;
  qint64 count = 0;
  // Both ends belong to the range: first 5000 and count 10 give 5009.
  qint64 last() const { return first + count - 1; }
};
std::optional<PortRange> storedPortRange(LocalStorage& storage) {
  const auto first = readDecimalInteger(storage.getBeginPort());
  const auto count = readDecimalInteger(storage.getPortNum());
  if (!first || !count) return std::nullopt;
  return PortRange{*first, *count};
}

SetPortType bindingTypeOf(const PortMenuPart::PortMenuRow& row) {
  // The order decides when a row carries several records: a favourite wins over a today entry, and
  // a today entry over a line.
  if (row.favorite) return SetPortType::fromFavoriteList;
  if (row.today) return SetPortType::fromTodayList;
  if (row.line) return SetPortType::fromProxyList;
  return SetPortType::other;
}

}  // namespace

PortMenuPart::PortMenuPart(Services& services, PortBindings& ports, BindingPart& binding,
                           BatchBindingPart& batch, const AccountPart& account, PortMenuHooks hooks,
                           QObject* parent)
    : QObject(parent),
      services_(services),
      ports_(ports),
      binding_(binding),
      batch_(batch),
      account_(account),
      hooks_(std::move(hooks)) {}

void PortMenuPart::showIpMenu(const QPoint& at, Qt::MouseButtons buttons, int menuType,
                              const PortMenuRow& row) {
  if (buttons != Qt::RightButton) return;
  const QList<MenuEntry> entries = portMenuEntries(menuType, row);
  hooks_.closeMenus();
  // The callback keeps its own copy of the row, since the choice may come after the list has
  // changed. A menu closed without a choice does nothing.
  services_.effects.openMenu(
      at, entries, whileAlive([this, menuType, row](const std::optional<QString>& chosen) {
        if (!chosen) return;
        if (*chosen == QLatin1String(kForwardingId)) {
          askToBindPortRange();
        } else if (chosen->startsWith(QLatin1String(kPortPrefix))) {
          // Cuts off the prefix: "port:5001" gives "5001".
          choosePortFor(chosen->mid(int(qstrlen(kPortPrefix))), menuType, row);
        }
      }));
}

QList<MenuEntry> PortMenuPart::portMenuEntries(int menuType, const PortMenuRow& row) const {
  // The status is checked only for a favourite without a today entry; with one, the row gets the
  // full menu whatever its status.
  if (row.favorite && !row.today && row.favorite->status != QStringLiteral("Online")) return {};
  const bool isStatic = menuType == kStaticIpMenu;
  // True for a static-IP row too, as it has neither record, which is why the range row below also
  // tests isStatic.
  const bool isLineList = !row.today && !row.favorite;

  MenuEntry forward{.id = QString(),
                    .text = trKey("Forward Port To Proxy"),
                    .submenuMaxHeight = kPortListMaxHeight};
  for (const PortForwardModel& port : ports_.portForwardList().value()) {
    const char* mark = port.isUsed() ? "(used)" : "(free)";
    forward.submenu.append({QLatin1String(kPortPrefix) + port.port, port.port + trKey(mark)});
  }
  QList<MenuEntry> entries{forward};

  const auto range = storedPortRange(services_.storage);
  // A range that does not parse hides only this row; the port entries above do not depend on it.
  const bool showForwarding =
      range && !ports_.portForwardList().value().isEmpty() && isLineList && !isStatic;
  if (showForwarding) {
    entries.append(
        {QLatin1String(kForwardingId),
         trKey("Forwarding") + QStringLiteral(":%1 - %2").arg(range->first).arg(range->last())});
  }
  return entries;
}

void PortMenuPart::askToBindPortRange() {
  // While a batch is running, the click is ignored and no second confirmation appears.
  if (batch_.isBatchBinding().value()) return;
  LocalStorage& storage = services_.storage;
  // The parsed range serves the log alone; the confirmation gets the stored count as text.
  const auto range = storedPortRange(storage);
  debugPrint(QStringLiteral("[CustomRenderView] SonTap: isHidden=true, portNum=%1, "
                            "isLineList=true, isStatic=false, StarPort=%2, EndPort=%3")
                 .arg(storage.getPortNum())
                 .arg(range ? range->first : 0)
                 .arg(range ? range->last() : 0));
  batch_.showBatchBindTip(storage.getPortNum());
}

void PortMenuPart::choosePortFor(const QString& port, int menuType, const PortMenuRow& row) {
  if (menuType == kStaticIpMenu) {
    binding_.setStaticPortSession(port, row.staticIp, true);
    return;
  }
  // Holds copies of the port and the row, because for a line it runs only after the balance
  // answers.
  const auto bind = [this, port, row] {
    binding_.MiansetPortSession(port, bindingTypeOf(row), row.favorite, row.line, row.today,
                                {.isLoading = true});
    hooks_.refreshBalances();
  };
  const bool isLine = row.line && !row.today && !row.favorite;
  if (!isLine) {
    bind();
    return;
  }
  // A line is charged on binding: both balances are asked for first. A
  // balance that could not be read binds nothing and says so once both
  // requests are over; only one that was read and is too low asks for a
  // recharge.
  const auto settle = [this, bind](std::optional<int> ips, std::optional<int> flow) {
    // The billing mode is read when the answers are in, and the other balance is ignored: in IP
    // billing, 0 IPs with a flow of 50 binds nothing and shows the alert.
    const std::optional<int> balance = account_.isIpBilling().value() ? ips : flow;
    if (!balance) {
      services_.effects.showError(trKey("The balance could not be read; nothing was bound"));
      return;
    }
    if (*balance >= 1) {
      bind();
    } else if (account_.isIpBilling().value()) {
      hooks_.showInsufficientIpBalanceAlert();
    } else {
      services_.effects.showInfo(trKey("Your Flow number has been used up, please renew."));
    }
  };
  // The flow balance is asked for only once the IP balance has answered, so `settle` runs once
  // with both results.
  hooks_.askIpBalance(whileAlive([this, settle](std::optional<int> ips) {
    hooks_.askFlowBalance([settle, ips](std::optional<int> flow) { settle(ips, flow); });
  }));
}

}  // namespace kiv::ui
