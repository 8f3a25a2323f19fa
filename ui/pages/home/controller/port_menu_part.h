#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "common/effects.h"
#include "model/favoriteList_model.h"
#include "model/line_model.h"
#include "model/staticIP_model.h"
#include "model/todayList_model.h"

namespace kiv::ui {

class AccountPart;
class BatchBindingPart;
class BindingPart;
class PortBindings;
struct Services;

// What the port menu asks of the account and the root page. Hooks, not
// signals: the balances answer through a callback, and the root page's menus
// and dialogs are held by no part.
struct PortMenuHooks {
  // Every menu and drop-down of the root page lowered.
  std::function<void()> closeMenus;
  // A balance under the overlay, without a success toast; none when it
  // could not be read.
  std::function<void(std::function<void(std::optional<int>)> done)> askIpBalance;
  std::function<void(std::function<void(std::optional<int>)> done)> askFlowBalance;
  // Both balances read again.
  std::function<void()> refreshBalances;
  std::function<void()> showInsufficientIpBalanceAlert;
};

// The port menu of a list row: which ports it offers, the balance gate of a
// line, and the binding of the chosen port.
class PortMenuPart : public QObject {
  Q_OBJECT
 public:
  // The port menu's kinds: a line, today or favourite row; a static-IP row.
  static constexpr int kRowMenu = 1;
  static constexpr int kStaticIpMenu = 2;
  // The row whose port menu opens: a line, a today entry, a favourite or a
  // static IP.
  struct PortMenuRow {
    std::optional<LineModel> line{};
    std::optional<TodayListModel> today{};
    std::optional<FavoriteListModel> favorite{};
    std::optional<StaticIPModel> staticIp{};
  };

  // The account names the billing mode whose balance gates a line.
  PortMenuPart(Services& services, PortBindings& ports, BindingPart& binding,
               BatchBindingPart& batch, const AccountPart& account, PortMenuHooks hooks,
               QObject* parent);

  // A pointer press on a list row. Only the right button pressed alone opens
  // the port menu at `at` (after closing every menu and drop-down): "Forward
  // Port To Proxy" with one entry per port row, marked free or used, and for
  // a line the "Forwarding" row of the stored port range, which asks to bind
  // the whole range. A chosen port binds the row's record; a line is bound
  // only while the balance of the active billing mode is at least 1 (else
  // the insufficient-balance dialog, or a toast in traffic billing). An
  // offline favourite opens an empty menu.
  void showIpMenu(const QPoint& at, Qt::MouseButtons buttons, int menuType, const PortMenuRow& row);

 private:
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<PortMenuPart>(this), callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }

  // The port menu's one entry, as the row's kind offers it.
  QList<MenuEntry> portMenuEntries(int menuType, const PortMenuRow& row) const;
  // The port menu's "Forwarding" row: the batch-bind confirmation for the
  // stored port count.
  void askToBindPortRange();
  // A port of the port menu was chosen for the row.
  void choosePortFor(const QString& port, int menuType, const PortMenuRow& row);

  Services& services_;
  PortBindings& ports_;
  BindingPart& binding_;
  BatchBindingPart& batch_;
  const AccountPart& account_;
  PortMenuHooks hooks_;
};

}  // namespace kiv::ui
