/*
 * Binds lines and static IPs to local ports through the engine and records the result. A line's
 * request is built and sent by MiansetPortSession; its answer passes through onBindAnswer, which
 * reports a refusal, keeps a charged line unbound, or has recordBinding update the port table and
 * the lists. Static IPs take a shorter path with the same checks. The session id is taken when a
 * binding starts and compared again when the answer comes, so an answer for an ended session
 * records nothing and its port is freed. The caller's `done` comes last, because the rebinding
 * after an engine start uses it to go on to the next row.
 */
#include "pages/home/controller/binding_part.h"

#include <QTimer>

#include "common/effects.h"
#include "common/services.h"
#include "control/binding_messages.h"
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/engine_refusal.h"
#include "pages/home/controller/pending_binding.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/static_ips_part.h"
#include "pages/home/controller/stored_today_lists.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/line_identity.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

// Marks the stored API today entries of `ip` as bound to the port: all of
// them, or only the first.
void markApiTodayBound(StoredTodayLists& stored, const QString& ip, const QString& port,
                       bool firstOnly) {
  try {
    stored.bindApiEntries(ip, port, firstOnly);
  } catch (const std::exception&) {
    // The API today list is a convenience copy; the binding itself stands.
  }
}

// A binding's success toast. It names the ports the line left: the engine
// serves a line on one port only, so a working port there stopped serving it.
QString boundText(const char* key, const QStringList& left) {
  // `key` counts only when no other port lost the line. If ports 8001 and 8002 did, the text ends
  // in "8001, 8002".
  if (left.isEmpty()) return trKey(key);
  return trKey("Forward Port Success; the line left port %1").arg(left.join(QStringLiteral(", ")));
}

}  // namespace

BindingPart::BindingPart(Services& services, const AccountSession& session, PortBindings& ports,
                         StoredTodayLists& storedToday, StaticIpsPart& staticIps,
                         const AccountPart& account, BindingHooks hooks, QObject* parent)
    : QObject(parent),
      services_(services),
      session_(session),
      ports_(ports),
      storedToday_(storedToday),
      staticIps_(staticIps),
      account_(account),
      hooks_(std::move(hooks)),
      rebindRetry_(new QTimer(this)) {
  // The timer is only connected here. setLastPortsSession starts it when a round leaves refused
  // ports, and retryRefusedRebinds stops it once none remain.
  connect(rebindRetry_, &QTimer::timeout, this, &BindingPart::retryRefusedRebinds);
}

void BindingPart::MiansetPortSession(const QString& port, SetPortType type,
                                     const std::optional<FavoriteListModel>& favorite,
                                     const std::optional<LineModel>& line,
                                     const std::optional<TodayListModel>& today,
                                     BindOptions options, std::function<void(bool bound)> done) {
  // The binding belongs to the session it was asked in.
  const AccountSession::Id session = session_.current();
  PendingBinding binding{.port = port,
                         .type = type,
                         .source = {line, today, favorite},
                         .form = {},
                         .isLoading = options.isLoading,
                         .done = std::move(done)};
  // The form is built once, before sending, so the serial, server and address recorded later are
  // those the engine was sent.
  binding.form =
      buildBindForm(binding.source, port, account_.storedAccount().username,
                    getUUID(services_.storage, services_.device), account_.isIpBilling().value());
  const BindForm& form = binding.form;
  // Only the rebinding of stored rows is checked for missing fields. The result is given before
  // this method returns, so rebindRows moves straight on to its next row.
  if (type == SetPortType::other &&
      (form.sn.isEmpty() || form.server.isEmpty() || form.clientIp.isEmpty())) {
    debugPrint(
        QStringLiteral("[AutoRebind][dynamic] skip port=%1: empty sn, server or ip").arg(port));
    binding.finish(false);
    return;
  }

  Effects& effects = services_.effects;
  if (binding.isLoading) effects.showLoading();
  debugPrint(QStringLiteral("[setPortSession] ") + maskedFormText(form.fields));

  // The callbacks share one object because `failed` clears isLoading and a repeat's `answered`
  // must see that. `binding` is moved from here, and `form` refers into it, so the code below must
  // read through `shared`.
  auto shared = std::make_shared<PendingBinding>(std::move(binding));
  if (!session_.isCurrent(session)) {
    // Signed out while the binding was being prepared: nothing goes out.
    if (shared->isLoading) effects.dismissLoading();
    // The overlay is already up at this point, so this early way out has to take it down as well
    // as report the result.
    shared->finish(false);
    return;
  }
  services_.engine.setPortSession(
      shared->form.fields,
      {.failed = whileAlive([this, shared, session](int, const QString& message, bool willRepeat) {
         if (shared->isLoading) services_.effects.dismissLoading();
         // A failure is shown for silent bindings too; only an ended session suppresses it.
         if (session_.isCurrent(session)) services_.effects.showError(message);
         // The repeat is silent: no overlay and no success messages.
         shared->isLoading = false;
         // While a repeat is pending the outcome is open. Finishing here as well would report
         // twice, and a rebinding round would then run its remaining rows twice.
         if (!willRepeat) shared->finish(false);
       }),
       .answered = whileAlive([this, shared, session](const EngineAnswer& answer, bool) {
         if (session_.isCurrent(session)) {
           // onBindAnswer takes the overlay down and finishes the binding itself, hence the return
           // before the lines for an ended session.
           onBindAnswer(*shared, answer);
           return;
         }
         if (shared->isLoading) services_.effects.dismissLoading();
         dropLateBinding(shared->port, answer);
         // The result is false even if the engine bound the port, since nothing is recorded and
         // the port is released again.
         shared->finish(false);
       }),
       // The repeat waits in the engine client, which outlives this part: a
       // part gone by then (the window closed) wants no repeat.
       .mayRepeat = [self = QPointer<BindingPart>(this), session] {
         return self && self->session_.isCurrent(session);
       }});
}

void BindingPart::laterInSession(int delayMs, Done work) {
  session_.later(this, delayMs, std::move(work));
}

void BindingPart::dropLateBinding(const QString& port, const EngineAnswer& answer) {
  debugPrint(QStringLiteral("[setPortSession] port=%1 answered after its session ended; "
                            "nothing recorded")
                 .arg(port));
  // The engine bound the line for an account that has signed out.
  if (answer.isSuccess()) releaseLatePort(port);
}

void BindingPart::releaseLatePort(const QString& port) {
  // The engine's session is deleted by port alone, so the call would also cut a binding that a
  // used row on that port now relies on. Rows not in use do not hold the release back.
  for (const PortForwardModel& row : ports_.portForwardList().value()) {
    if (row.port == port && row.isUsed()) return;
  }
  // The callbacks capture the port and not this part, so they can run after the part is gone. A
  // failure is only logged.
  services_.engine.delPortSession(
      port,
      [port](int code, const QString&) {
        debugPrint(QStringLiteral("[late binding] port=%1 not freed code=%2").arg(port).arg(code));
      },
      [port](const EngineAnswer&) {
        debugPrint(QStringLiteral("[late binding] port=%1 freed").arg(port));
      });
}

void BindingPart::onBindAnswer(const PendingBinding& binding, const EngineAnswer& answer) {
  Effects& effects = services_.effects;
  if (binding.isLoading) effects.dismissLoading();
  // Readability is settled before the message or the code is looked at.
  if (!answer.isReadable()) {
    effects.showError(trKey("Data parsing error"));
    binding.finish(false);
    return;
  }
  // This is tested ahead of the success check so that it cannot end as a plain refusal, which
  // would leave a charged line out of the today list. The result is still false, because the port
  // is not bound.
  if (answer.message() == QLatin1String(control::kPortFreedWhileBinding)) {
    keepChargedLine(binding);
    binding.finish(false);
    return;
  }
  if (!answer.isSuccess()) {
    const QString text = engineRefusalText(binding.port, answer.message());
    // A silent refusal shows nothing here. The rebinding round collects the refused ports and
    // names them in one message.
    if (binding.isLoading) effects.showInfo(text);
    binding.finish(false);
    return;
  }
  // The port table and lists are updated before the balances and before `done`, so a caller told
  // true finds the row recorded.
  recordBinding(binding);
  if (binding.isLoading) {
    hooks_.chargeBinding();
  }
  binding.finish(true);
}

// Serial, server, address and place come from the form, that is, as they were sent; isp, operator
// and pool tag come from the line and stay unset without one. An entry bound to port 8001 has
// isBind true and the port as text and as number; an unbound one has an empty text, 0 and false.
TodayListModel BindingPart::todayEntryOf(const PendingBinding& binding, bool bound) const {
  const BindForm& form = binding.form;
  const std::optional<LineModel>& line = binding.source.line;
  TodayListModel entry;
  entry.sn = form.sn;
  entry.server = form.server;
  entry.ip = form.clientIp;
  entry.bind_time = QString::number(services_.clock.unixSeconds());
  entry.country = form.country;
  entry.state = form.state;
  entry.city = form.city;
  entry.postal = form.postal;
  entry.status = QStringLiteral("Online");
  entry.usable = true;
  entry.isp = line ? line->isp : std::nullopt;
  entry.isIPBind = account_.isIpBilling().value();
  entry.BindPort = bound ? binding.port : QString();
  entry.isBind = bound;
  entry.port = bound ? readPortOrZero(binding.port) : 0;
  entry.operatorName = line ? line->operatorName : std::nullopt;
  entry.poolTag = line ? line->poolTag : std::nullopt;
  return entry;
}

// In traffic billing the provider hears of every line charged to the
// account, bound or not.
void BindingPart::reportToProvider(const PendingBinding& binding, const QString& ip) {
  if (account_.isIpBilling().value()) return;
  const BindForm& form = binding.form;
  // The form holds the server enciphered, so it is deciphered for this request, while the serial
  // goes as it stands in the form.
  services_.repository.MianAddTodayListRequest(ip, form.sn, decipheredOrSelf(form.server),
                                               form.country, form.state, form.city, form.sessionId);
}

void BindingPart::keepChargedLine(const PendingBinding& binding) {
  debugPrint(QStringLiteral("[setPortSession] port=%1 freed while its line was charged; the line "
                            "stays in the today list unbound")
                 .arg(binding.port));
  // Only a binding from the line list adds an entry, both to the stored list and to the one on
  // screen. For the other types the today list is read again instead.
  if (binding.type == SetPortType::fromProxyList) {
    const TodayListModel entry = todayEntryOf(binding, false);
    storedToday_.prependToday(entry);
    hooks_.showTodayEntry(entry);
  } else {
    hooks_.reloadTodayList();
  }
  const auto& today = binding.source.today;
  // The today entry's own address comes first. It can differ from the form's when a line was given
  // too, because the form then takes its fields from the line.
  reportToProvider(binding, today && !today->ip.isEmpty() ? today->ip : binding.form.clientIp);
  laterInSession(1000, [this] { hooks_.refreshBalances(); });
  // A stored row bound again after an engine start gets no message; the other types do, whether or
  // not isLoading is set.
  if (binding.type != SetPortType::other) {
    services_.effects.showInfo(
        trKey("Port %1 was freed while its line was being bound; the line is in the Today List "
              "and binds again at no charge")
            .arg(binding.port));
  }
}

void BindingPart::recordBinding(const PendingBinding& binding) {
  const BindForm& form = binding.form;
  const QString& port = binding.port;
  // These names bind by position and must follow the order of the members in BindSource.
  const auto& [line, today, favorite] = binding.source;
  // Records the row and returns the ports the line has left. The source models go in with it,
  // because a later rebinding builds its form from the models of the row.
  const auto bindRow = [&](int rowType) {
    return ports_.recordMovedLine(
        {.type = rowType,
         .port = port,
         .ip = form.clientIp,
         .city = form.city,
         .country = form.country,
         .binding = {.favoriteListModel = favorite, .lineModel = line, .todayListModel = today}},
        LineIdentity::ofSerial(form.sn));
  };
  // Callers pass bindRow's result as an argument, so the row is recorded even for a silent
  // binding. Moving that call behind the isLoading test would lose the row.
  const auto tellBound = [&](const char* key, const QStringList& left) {
    if (binding.isLoading) services_.effects.showSuccess(boundText(key, left));
  };

  switch (binding.type) {
    case SetPortType::fromProxyList: {
      if (binding.isLoading) hooks_.reloadLineList();
      const TodayListModel entry = todayEntryOf(binding, true);
      storedToday_.prependToday(entry);
      hooks_.showTodayEntry(entry);
      reportToProvider(binding, form.clientIp);
      laterInSession(1000, [this] { hooks_.refreshBalances(); });
      tellBound("Extract Ip Success", bindRow(kPortFromLine));
      break;
    }
    case SetPortType::fromTodayList: {
      hooks_.reloadTodayList();
      const QString ip = today && !today->ip.isEmpty() ? today->ip : form.clientIp;
      // With false, the stored API entries of this address are all marked; a rebinding further
      // down passes true and marks just the first.
      markApiTodayBound(storedToday_, ip, port, false);
      reportToProvider(binding, ip);
      tellBound("Forward Port Success", bindRow(kPortFromToday));
      break;
    }
    case SetPortType::fromFavoriteList: {
      hooks_.reloadTodayList();
      tellBound("Extract Ip Success", bindRow(kPortFromFavorite));
      reportToProvider(binding, form.clientIp);
      break;
    }
    // A rebinding gives no toast, no report to the provider and no list reload. The row type is
    // chosen in the order fieldsOf uses, so it names the source the form was built from. The last
    // fallback is not reached, since without a source the serial is empty and the request was
    // turned down before sending.
    case SetPortType::other: {
      bindRow(line       ? kPortFromLine
              : today    ? kPortFromToday
              : favorite ? kPortFromFavorite
                         : kPortFromLine);
      markApiTodayBound(storedToday_, today && !today->ip.isEmpty() ? today->ip : form.clientIp,
                        port, true);
      break;
    }
  }
}

void BindingPart::setStaticPortSession(const QString& port,
                                       const std::optional<StaticIPModel>& staticIp, bool isLoading,
                                       std::function<void(bool bound)> done) {
  const auto finish = [done](bool bound) {
    if (done) done(bound);
  };
  // Without an address the result is false at once, before the overlay goes up and without a
  // message.
  if (!staticIp || !staticIp->ip) {
    finish(false);
    return;
  }
  if (isLoading) services_.effects.showLoading();
  const AccountSession::Id session = session_.current();
  services_.engine.setStaticPortSession(
      *staticIp->ip, port, whileAlive([this, isLoading, finish](int, const QString&) {
        if (isLoading) services_.effects.dismissLoading();
        finish(false);
      }),
      whileAlive([this, port, staticIp, isLoading, finish, session](const EngineAnswer& answer) {
        Effects& effects = services_.effects;
        // The session is checked first, so an answer that came too late shows no message, whatever
        // it says.
        if (!session_.isCurrent(session)) {
          if (isLoading) effects.dismissLoading();
          dropLateBinding(port, answer);
          finish(false);
          return;
        }
        if (!answer.isReadable()) {
          if (isLoading) effects.dismissLoading();
          effects.showError(trKey("Data parsing error"));
          finish(false);
          return;
        }
        if (!answer.isSuccess()) {
          const QString text = engineRefusalText(port, answer.message());
          if (isLoading) effects.showInfo(text);
          finish(false);
          return;
        }
        const QString region = staticIp->region.value_or(QString());
        // The country is the part before the first "-": "US-Texas-Dallas" gives "US". A region
        // without "-" is taken whole, and a missing one gives an empty country.
        const QString country = region.section(QLatin1Char('-'), 0, 0);
        // A static IP is identified by its address, where a line is identified by its serial. The
        // ports returned are those it was moved away from.
        const QStringList left = ports_.recordMovedLine({.type = kPortFromStaticIP,
                                                         .port = port,
                                                         .ip = staticIp->ip,
                                                         .country = country,
                                                         .binding = {.staticIPModel = staticIp}},
                                                        LineIdentity::ofStaticIp(*staticIp->ip));
        if (isLoading) effects.showSuccess(boundText("Extract Ip Success", left));
        staticIps_.loadStaticProxyList(false);
        // This comes after the row is recorded, because in a rebinding round it starts the next
        // row.
        finish(true);
      }));
}

}  // namespace kiv::ui
