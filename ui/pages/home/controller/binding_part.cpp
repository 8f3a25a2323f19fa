#include "pages/home/controller/binding_part.h"

#include <QTimer>

#include "common/effects.h"
#include "common/services.h"
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/engine_refusal.h"
#include "pages/home/controller/pending_binding.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/static_ips_part.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/line_identity.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

int portNumber(const QString& port) {
  const auto number = readDecimalInteger(port);
  return number && *number >= 0 && *number <= 65535 ? static_cast<int>(*number) : 0;
}

// Marks the stored API today entries of `ip` as bound to the port: all of
// them, or only the first.
void markApiTodayBound(LocalStorage& storage, const QString& ip, const QString& port,
                       bool firstOnly) {
  try {
    QList<TodayListModel> list = storage.getAPITodayList().value_or(QList<TodayListModel>());
    bool changed = false;
    for (TodayListModel& entry : list) {
      if (entry.ip != ip) continue;
      entry.isBind = true;
      entry.BindPort = port;
      entry.port = portNumber(port);
      changed = true;
      if (firstOnly) break;
    }
    if (changed) storage.updateAPITodayList(list);
  } catch (const std::exception&) {
    // The API today list is a convenience copy; the binding itself stands.
  }
}

}  // namespace

BindingPart::BindingPart(Services& services, const AccountSession& session, PortBindings& ports,
                         StaticIpsPart& staticIps, BindingHooks hooks, QObject* parent)
    : QObject(parent),
      services_(services),
      session_(session),
      ports_(ports),
      staticIps_(staticIps),
      hooks_(std::move(hooks)) {}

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
  binding.form = buildBindForm(binding.source, port, hooks_.storedAccount().username,
                               getUUID(services_.storage, services_.device), hooks_.isIpBilling());
  const BindForm& form = binding.form;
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

  auto shared = std::make_shared<PendingBinding>(std::move(binding));
  if (!session_.isCurrent(session)) {
    // Signed out while the binding was being prepared: nothing goes out.
    if (shared->isLoading) effects.dismissLoading();
    shared->finish(false);
    return;
  }
  services_.engine.setPortSession(
      shared->form.fields,
      {.failed = whileAlive([this, shared, session](int, const QString& message, bool willRepeat) {
         if (shared->isLoading) services_.effects.dismissLoading();
         if (session_.isCurrent(session)) services_.effects.showError(message);
         // The repeat is silent: no overlay and no success messages.
         shared->isLoading = false;
         if (!willRepeat) shared->finish(false);
       }),
       .answered = whileAlive([this, shared, session](const EngineAnswer& answer, bool) {
         if (session_.isCurrent(session)) {
           onBindAnswer(*shared, answer);
           return;
         }
         if (shared->isLoading) services_.effects.dismissLoading();
         dropLateBinding(shared->port, answer);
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
  for (const PortForwardModel& row : ports_.portForwardList.value()) {
    if (row.port == port && row.isUsed()) return;
  }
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
  if (!answer.isReadable()) {
    effects.showError(trKey("Data parsing error"));
    binding.finish(false);
    return;
  }
  if (!answer.isSuccess()) {
    const QString text = engineRefusalText(binding.port, answer.message());
    if (binding.isLoading) effects.showInfo(text);
    binding.finish(false);
    return;
  }
  recordBinding(binding);
  if (binding.isLoading) {
    hooks_.chargeBinding();
  }
  binding.finish(true);
}

void BindingPart::recordBinding(const PendingBinding& binding) {
  LocalStorage& storage = services_.storage;
  const BindForm& form = binding.form;
  const QString& port = binding.port;
  const auto& [line, today, favorite] = binding.source;
  const bool traffic = !hooks_.isIpBilling();
  const auto reportToProvider = [&](const QString& ip) {
    if (traffic) {
      services_.repository.MianAddTodayListRequest(ip, form.sn, decipheredOrSelf(form.server),
                                                   form.country, form.state, form.city,
                                                   form.sessionId);
    }
  };
  const auto bindRow = [&](int rowType) {
    ports_.recordMovedLine(
        {.type = rowType,
         .port = port,
         .ip = form.clientIp,
         .city = form.city,
         .country = form.country,
         .binding = {.favoriteListModel = favorite, .lineModel = line, .todayListModel = today}},
        LineIdentity::ofSerial(form.sn));
  };

  switch (binding.type) {
    case SetPortType::fromProxyList: {
      if (binding.isLoading) {
        services_.effects.showSuccess(trKey("Extract Ip Success"));
        hooks_.reloadLineList();
      }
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
      entry.isIPBind = hooks_.isIpBilling();
      entry.BindPort = port;
      entry.isBind = true;
      entry.port = portNumber(port);
      entry.operatorName = line ? line->operatorName : std::nullopt;
      entry.poolTag = line ? line->poolTag : std::nullopt;
      storage.addTodayList(entry);
      hooks_.showTodayEntry(entry);
      reportToProvider(form.clientIp);
      laterInSession(1000, [this] { hooks_.refreshBalances(); });
      bindRow(kPortFromLine);
      break;
    }
    case SetPortType::fromTodayList: {
      if (binding.isLoading) services_.effects.showSuccess(trKey("Forward Port Success"));
      hooks_.reloadTodayList();
      const QString ip = today && !today->ip.isEmpty() ? today->ip : form.clientIp;
      markApiTodayBound(storage, ip, port, false);
      reportToProvider(ip);
      bindRow(kPortFromToday);
      break;
    }
    case SetPortType::fromFavoriteList: {
      if (binding.isLoading) services_.effects.showSuccess(trKey("Extract Ip Success"));
      hooks_.reloadTodayList();
      bindRow(kPortFromFavorite);
      reportToProvider(form.clientIp);
      break;
    }
    case SetPortType::other: {
      bindRow(line       ? kPortFromLine
              : today    ? kPortFromToday
              : favorite ? kPortFromFavorite
                         : kPortFromLine);
      markApiTodayBound(storage, today && !today->ip.isEmpty() ? today->ip : form.clientIp, port,
                        true);
      break;
    }
  }
}

void BindingPart::setStaticPortSession(const QString& port,
                                       const std::optional<StaticIPModel>& staticIp, bool isLoading,
                                       Done done) {
  const auto finish = [done] {
    if (done) done();
  };
  if (!staticIp || !staticIp->ip) {
    finish();
    return;
  }
  if (isLoading) services_.effects.showLoading();
  const AccountSession::Id session = session_.current();
  services_.engine.setStaticPortSession(
      *staticIp->ip, port, whileAlive([this, isLoading, finish](int, const QString&) {
        if (isLoading) services_.effects.dismissLoading();
        finish();
      }),
      whileAlive([this, port, staticIp, isLoading, finish, session](const EngineAnswer& answer) {
        Effects& effects = services_.effects;
        if (!session_.isCurrent(session)) {
          if (isLoading) effects.dismissLoading();
          dropLateBinding(port, answer);
          finish();
          return;
        }
        if (!answer.isReadable()) {
          if (isLoading) effects.dismissLoading();
          effects.showError(trKey("Data parsing error"));
          finish();
          return;
        }
        if (!answer.isSuccess()) {
          const QString text = engineRefusalText(port, answer.message());
          if (isLoading) effects.showInfo(text);
          finish();
          return;
        }
        if (isLoading) effects.showSuccess(trKey("Extract Ip Success"));
        const QString region = staticIp->region.value_or(QString());
        const QString country = region.section(QLatin1Char('-'), 0, 0);
        ports_.recordMovedLine({.type = kPortFromStaticIP,
                                .port = port,
                                .ip = staticIp->ip,
                                .country = country,
                                .binding = {.staticIPModel = staticIp}},
                               LineIdentity::ofStaticIp(*staticIp->ip));
        staticIps_.loadStaticProxyList(false);
        finish();
      }));
}

void BindingPart::setLastPortsSession(Done done) {
  QList<PortForwardModel> candidates;
  for (const PortForwardModel& row : ports_.portForwardList.value()) {
    if (row.isUsed()) candidates.append(row);
  }
  debugPrint(QStringLiteral("[AutoRebind] candidates=%1").arg(candidates.size()));
  rebindRows(candidates, session_.current(), std::move(done));
}

void BindingPart::rebindRows(QList<PortForwardModel> rows, AccountSession::Id session, Done done) {
  // A sign-out ends the re-binding: the rows are no longer this session's.
  if (!session_.isCurrent(session) && !rows.isEmpty()) {
    debugPrint(QStringLiteral("[AutoRebind] session ended; %1 rows left").arg(rows.size()));
    rows.clear();
  }
  if (rows.isEmpty()) {
    if (done) done();
    return;
  }
  const PortForwardModel row = rows.takeFirst();
  const QString ip = row.bindIP.value_or(QString());
  const auto next = [this, rows, session, done]() { rebindRows(rows, session, done); };
  debugPrint(QStringLiteral("[AutoRebind] try port=%1 ip=%2 type=%3")
                 .arg(row.port, ip)
                 .arg(row.type.value_or(0)));

  if (row.type == kPortFromStaticIP) {
    const QString line = QStringLiteral("[AutoRebind][static] port=%1 ip=%2").arg(row.port, ip);
    if (row.staticIPModel &&
        proxyIsExpired(row.staticIPModel->expire_time, services_.clock.unixSeconds())) {
      debugPrint(line + QStringLiteral(" expired -> free"));
      ports_.freeRowInPlace(row.port);
      next();
      return;
    }
    debugPrint(line + QStringLiteral(" start"));
    setStaticPortSession(row.port, row.staticIPModel, false, [line, next] {
      debugPrint(line + QStringLiteral(" done"));
      next();
    });
    return;
  }
  const QString line = QStringLiteral("[AutoRebind][dynamic] port=%1 ip=%2").arg(row.port, ip);
  debugPrint(line + QStringLiteral(" start"));
  MiansetPortSession(row.port, SetPortType::other, row.favoriteListModel, row.lineModel,
                     row.todayListModel, {}, [line, next](bool) {
                       debugPrint(line + QStringLiteral(" done"));
                       next();
                     });
}

}  // namespace kiv::ui
