// Port binding and freeing of the home controller: one form POST to the
// engine's control API per binding or freeing, then the locally kept lists
// and the observable lists the screens show.
#include "common/config.h"
#include "http/http_request.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/ping_draw.h"
#include "plugin/s5_proxy_plugin.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"
#include "utils/decimal_text.h"
#include "utils/local_storage.h"
#include "utils/overlay.h"
#include "utils/public_methods.h"
#include "utils/unix_clock.h"

namespace kiv::ui {
namespace {

// The engine also listens on loopback when its LAN address is gone.
QString loopbackEngineUrl() {
  // The port is read on each call, so the URL follows whatever enginePorts() holds at that moment.
  return QStringLiteral("http://127.0.0.1:%1").arg(S5ProxyPlugin::enginePorts().apiPort);
}

// The third argument makes the parser report bad text through its result instead of throwing. A
// failed parse is not an object, so broken text, an array and a bare number all end as none.
std::optional<Json> parsedObject(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_object()) return parsed;
  return std::nullopt;
}

// The engine enciphers the envelope of a successful binding and answers
// parameter errors in plain JSON.
std::optional<Json> decodedBindAnswer(const Json& answer) {
  // An answer that already arrived as an object needs neither deciphering nor parsing; anything
  // but an object or a string is refused.
  if (answer.is_object()) return answer;
  if (!answer.is_string()) return std::nullopt;
  const QString text = QString::fromStdString(answer.get<std::string>());
  try {
    // Deciphering comes first and the plain reading is the fallback. Both a CryptoError and a
    // deciphered text that is no JSON object lead on to the last line, which parses the answer as
    // it came.
    if (auto deciphered = parsedObject(CryptoUtils::tavroskDecrypto(text).toLatin1().toStdString())) {
      return deciphered;
    }
  } catch (const CryptoError&) {
  }
  return parsedObject(answer.get<std::string>());
}

// The control API's plain answers.
std::optional<Json> plainObject(const Json& answer) {
  if (answer.is_object()) return answer;
  if (answer.is_string()) return parsedObject(answer.get<std::string>());
  return std::nullopt;
}

// None stands for a missing code as well as for one that is not an integer, such as the text "0".
// The callers compare the result with 0, and none differs from 0, so such an answer counts as
// refused.
std::optional<qint64> codeOf(const Json& answer) {
  const auto it = answer.find("code");
  if (it == answer.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

// The message may be of any JSON type, which is why it goes through debugText rather than a string
// read that would throw; without one the text is empty.
QString msgOf(const Json& answer) {
  const auto it = answer.find("msg");
  if (it == answer.end()) return {};
  return debugText(*it);
}

// Unreadable or out-of-range text becomes 0, the value releaseApiToday gives an unbound entry:
// "10001" gives 10001, "70000" and "-1" give 0.
int portNumber(const QString& port) {
  const auto number = readDecimalInteger(port);
  return number && *number >= 0 && *number <= 65535 ? static_cast<int>(*number) : 0;
}

// Marks the stored API today entries of `ip` as bound to the port: all of
// them, or only the first.
void markApiTodayBound(const QString& ip, const QString& port, bool firstOnly) {
  try {
    // With no list stored the loop has nothing to visit, `changed` stays false and nothing is
    // written back.
    QList<TodayListModel> list = getAPITodayList().value_or(QList<TodayListModel>());
    bool changed = false;
    for (TodayListModel& entry : list) {
      if (entry.ip != ip) continue;
      entry.isBind = true;
      entry.BindPort = port;
      entry.port = portNumber(port);
      changed = true;
      // Re-binding a table row marks a single entry, while a binding from the today list marks
      // each entry that shares the IP.
      if (firstOnly) break;
    }
    if (changed) updateAPITodayList(list);
  } catch (const std::exception&) {
    // The API today list is a convenience copy; the binding itself stands.
  }
}

// After freeing: every stored API today entry counts as an extracted line
// again, and the freed ports (all when `port` is none) are unbound.
void releaseApiToday(const std::optional<QString>& port) {
  QList<TodayListModel> list = getAPITodayList().value_or(QList<TodayListModel>());
  for (TodayListModel& entry : list) {
    entry.type = 1;
    // The numeric port is compared as text, and an entry without one reads as "0". Freeing "10001"
    // unbinds the entry holding 10001; one holding 10002 keeps its binding and only has its type
    // set.
    if (!port || QString::number(entry.port.value_or(0)) == *port) {
      entry.isBind = false;
      entry.BindPort = QString();
      entry.port = 0;
    }
  }
  updateAPITodayList(list);
}

void logTable(const QList<PortForwardModel>& rows) {
  int used = 0;
  // Points into `rows`, which outlives the log line; it stays null when no row is used, and the
  // log then shows "-".
  const PortForwardModel* last = nullptr;
  for (const auto& row : rows) {
    if (row.isUsed()) {
      ++used;
      last = &row;
    }
  }
  debugPrint(QStringLiteral("[PortForward][controller] size=%1 used=%2 last_port=%3 last_ip=%4")
                 .arg(rows.size())
                 .arg(used)
                 .arg(last ? last->port : QStringLiteral("-"))
                 .arg(last ? last->bindIP.value_or(QString()) : QStringLiteral("-")));
}

}  // namespace

QString HomePageController::engineBaseUrl() const {
  return QStringLiteral("http://") + localAddress.value() + QLatin1Char(':') +
         QString::number(S5ProxyPlugin::enginePorts().apiPort);
}

// Builds the form, posts it to the engine and leaves a received answer to onBindAnswer. A request
// that fails outright is repeated once on loopback. `done` may be empty; it hears true only after
// the binding is recorded, and false for a skipped row, a refusal or a failed repeat.
void HomePageController::MiansetPortSession(const QString& port, SetPortType type,
                                            const std::optional<FavoriteListModel>& favorite,
                                            const std::optional<LineModel>& line,
                                            const std::optional<TodayListModel>& today,
                                            BindOptions options,
                                            std::function<void(bool bound)> done) {
  const auto finish = [done](bool bound) {
    if (done) done(bound);
  };
  const LoginInfoModel info =
      getLoginModel().value_or(LoginModel{}).info.value_or(LoginInfoModel{});
  const BindForm form = buildBindForm({line, today, favorite}, port, info.username, getUUID(),
                                      isIpBilling.value());
  // A re-bound row carries only what was stored with it, so one lacking its sn, server or IP is
  // passed over. This happens before the overlay opens, so there is nothing to dismiss.
  if (type == SetPortType::other &&
      (form.sn.isEmpty() || form.server.isEmpty() || form.clientIp.isEmpty())) {
    debugPrint(QStringLiteral("[AutoRebind][dynamic] skip port=%1: empty sn, server or ip").arg(port));
    finish(false);
    return;
  }

  // The repeat below passes the loopback URL here; without an override the request goes to the LAN
  // address.
  const QString baseUrl = options.baseUrlOverride.value_or(engineBaseUrl());
  if (options.isLoading) Overlay::show();
  debugPrint(QStringLiteral("[setPortSession] ") + maskedFormText(form.fields));

  HttpRequest::request(
      QStringLiteral("/api/set_port_session"), form.fields, baseUrl,
      whileAlive([=, this](int, const QString& message) {
        if (options.isLoading) Overlay::dismiss();
        Overlay::showError(message);
        debugPrint(QStringLiteral("[setPortSession] failed at ") + baseUrl);
        // A positive count marks a call that is already the repeat. A first call with 0 fails,
        // runs again with 1, and a second failure ends with false, so the two calls cannot
        // alternate endlessly.
        if (options.retry > 0) {
          finish(false);
          return;
        }
        debugPrint(QStringLiteral("[setPortSession] repeat on ") + loopbackEngineUrl());
        // The timer belongs to the controller and is dropped with it. `done` travels on to the
        // repeat instead of being called here, so the caller hears one result for both attempts.
        QTimer::singleShot(delays().bindRetryMs, this, [=, this] {
          MiansetPortSession(port, type, favorite, line, today,
                             {.baseUrlOverride = loopbackEngineUrl(), .isLoading = false, .retry = 1},
                             done);
        });
      }),
      whileAlive([=, this](const Json& answer) {
        // The form is captured by value, so what gets recorded is what was sent, even if the
        // selection has changed meanwhile.
        onBindAnswer(port, type, options, form, favorite, line, today, answer, done);
      }));
}

// Checks the answer first and records only an accepted binding: the lists for its type, then the
// balances, then `done`. Each early return reports false and leaves the lists as they were.
void HomePageController::onBindAnswer(const QString& port, SetPortType type,
                                      const BindOptions& options, const BindForm& form,
                                      const std::optional<FavoriteListModel>& favorite,
                                      const std::optional<LineModel>& line,
                                      const std::optional<TodayListModel>& today,
                                      const Json& answer, std::function<void(bool bound)> done) {
  const auto finish = [&done](bool bound) {
    if (done) done(bound);
  };
  if (options.isLoading) Overlay::dismiss();
  const std::optional<Json> decoded = decodedBindAnswer(answer);
  if (!decoded) {
    // An unreadable answer is shown even for a silent binding, whereas the engine's own refusal
    // below is shown only when the user is waiting.
    Overlay::showError(trKey("Data parsing error"));
    finish(false);
    return;
  }
  if (codeOf(*decoded) != 0) {
    if (options.isLoading) Overlay::showInfo(msgOf(*decoded));
    finish(false);
    return;
  }

  const QString& sessionId = form.sessionId;
  const bool traffic = !isIpBilling.value();
  // Only traffic billing is reported, judged by the mode at the time the answer arrives. The
  // parameters are all strings, so a swapped pair would still compile: keep ip, sn, server,
  // country, state, city. It captures by reference and must not outlive this call.
  const auto reportToProvider = [&](const QString& ip, const QString& sn, const QString& server,
                                    const QString& country, const QString& state,
                                    const QString& city) {
    if (traffic) {
      request->MianAddTodayListRequest(ip, sn, decipheredOrSelf(server), country, state, city,
                                       sessionId);
    }
  };
  // The returned list replaces the shown table. The source models go in with the row because
  // rebindRows later passes a row's models back to MiansetPortSession.
  const auto bindRow = [&](int rowType) {
    portForwardList = updatePortForwardList(
        rowType, port, form.clientIp, form.city, form.country,
        PortBinding{.favoriteListModel = favorite, .lineModel = line, .todayListModel = today});
    logTable(portForwardList.value());
  };

  switch (type) {
    case SetPortType::fromProxyList: {
      if (options.isLoading) {
        Overlay::showSuccess(trKey("Extract Ip Success"));
        MaingetLineListRequest(proxyListFilter.value());
      }
      TodayListModel entry;
      entry.sn = form.sn;
      entry.server = form.server;
      entry.ip = form.clientIp;
      entry.bind_time = QString::number(currentUnixSeconds());
      entry.country = form.country;
      entry.state = form.state;
      entry.city = form.city;
      entry.postal = form.postal;
      entry.status = QStringLiteral("Online");
      entry.usable = true;
      entry.isp = line ? line->isp : std::nullopt;
      entry.isIPBind = isIpBilling.value();
      entry.BindPort = port;
      entry.isBind = true;
      entry.port = portNumber(port);
      entry.operatorName = line ? line->operatorName : std::nullopt;
      entry.poolTag = line ? line->poolTag : std::nullopt;
      // The entry goes to two places: addTodayList and, at the top, the observable list. That list
      // is changed as a copy and assigned whole.
      addTodayList(entry);
      QList<TodayListModel> listed = todayList.value();
      listed.prepend(entry);
      todayList = listed;
      reportToProvider(form.clientIp, form.sn, form.server, form.country, form.state, form.city);
      QTimer::singleShot(1000, this, [this] {
        getIpsNumber();
        getFlowNumber();
      });
      break;
    }
    case SetPortType::fromTodayList: {
      if (options.isLoading) Overlay::showSuccess(trKey("Forward Port Success"));
      // The today entry's own IP wins; the form's IP serves when there is no entry or its IP is
      // empty.
      const QString ip = today && !today->ip.isEmpty() ? today->ip : form.clientIp;
      markApiTodayBound(ip, port, false);
      reportToProvider(ip, form.sn, form.server, form.country, form.state, form.city);
      bindRow(kPortFromToday);
      break;
    }
    case SetPortType::fromFavoriteList: {
      if (options.isLoading) Overlay::showSuccess(trKey("Extract Ip Success"));
      bindRow(kPortFromFavorite);
      reportToProvider(form.clientIp, form.sn, form.server, form.country, form.state, form.city);
      break;
    }
    case SetPortType::other: {
      // The first model present decides the row type, in the order line, today, favorite: a row
      // holding both a today entry and a favorite becomes kPortFromToday, and one with none falls
      // back to kPortFromLine. Nothing is reported to the provider here, unlike in the other
      // cases.
      bindRow(line ? kPortFromLine : today ? kPortFromToday : favorite ? kPortFromFavorite
                                                                       : kPortFromLine);
      markApiTodayBound(today && !today->ip.isEmpty() ? today->ip : form.clientIp, port, true);
      break;
    }
  }

  if (options.isLoading) {
    ipBalance = ipBalance.value() - 1;
    flowBalance = flowBalance.value() - 1;
    FistergetIpsNumber();
    getFlowNumber();
  }
  // The other types wrote their row inside the switch. With this one written too, the table holds
  // the binding for every type before `done` runs.
  if (type == SetPortType::fromProxyList) bindRow(kPortFromLine);
  finish(true);
}

// `done` carries no result: it runs after success, refusal and failure alike, so a chain of
// re-bindings goes on. Without an IP it runs at once, before this call returns, and no request is
// sent.
void HomePageController::setStaticPortSession(const QString& port,
                                              const std::optional<StaticIPModel>& staticIp,
                                              bool isLoading, Done done) {
  const auto finish = [done] {
    if (done) done();
  };
  if (!staticIp || !staticIp->ip) {
    finish();
    return;
  }
  if (isLoading) Overlay::show();
  Json form = Json::object();
  form["ip"] = staticIp->ip->toStdString();
  form["port"] = port.toStdString();
  form["operator"] = "";
  form["pool_tag"] = "1";
  debugPrint(QStringLiteral("[setStaticPortSession] Params: ") + model_json::dump(form));

  HttpRequest::request(
      QStringLiteral("/api/set_static_port_session"), form, engineBaseUrl(),
      whileAlive([isLoading, finish](int, const QString&) {
        if (isLoading) Overlay::dismiss();
        finish();
      }),
      whileAlive([this, port, staticIp, isLoading, finish](const Json& answer) {
        // This answer is read as plain JSON only, with no deciphering step.
        const std::optional<Json> parsed = plainObject(answer);
        if (!parsed) {
          if (isLoading) Overlay::dismiss();
          finish();
          return;
        }
        if (codeOf(*parsed) != 0) {
          if (isLoading) Overlay::showInfo(msgOf(*parsed));
          finish();
          return;
        }
        if (isLoading) Overlay::showSuccess(trKey("Extract Ip Success"));
        const QString region = staticIp->region.value_or(QString());
        // The country is the part before the first hyphen: "US-Texas" gives "US". A region without
        // a hyphen is taken whole, and a missing one gives an empty country.
        const QString country = region.section(QLatin1Char('-'), 0, 0);
        portForwardList = updatePortForwardList(kPortFromStaticIP, port, staticIp->ip, std::nullopt,
                                                country, PortBinding{.staticIPModel = staticIp});
        logTable(portForwardList.value());
        // Reloading comes after the table update because the reload matches its entries against
        // the table to fill in their bound ports.
        loadStaticProxyList(false);
        finish();
      }));
}

// Asks the account API, not the engine, and replaces the shown list with the answer. `isLoading`
// governs only the loading overlay; a failed request shows its message either way and keeps the
// old list.
void HomePageController::loadStaticProxyList(bool isLoading) {
  if (isLoading) Overlay::show();
  debugPrint(QStringLiteral("[static] start request /api/get_static_line"));
  HttpRequest::request(
      QStringLiteral("/api/get_static_line"), Json::object(), accountApiBaseUrl(),
      whileAlive([isLoading](int, const QString& message) {
        if (isLoading) Overlay::dismiss();
        Overlay::showError(message);
      }),
      whileAlive([this, isLoading](const Json& answer) {
        if (isLoading) Overlay::dismiss();
        // An unreadable answer is treated as an empty object, so it clears the list and the
        // verified flag instead of throwing.
        const Json parsed = plainObject(answer).value_or(Json::object());
        // Only the JSON value true counts; a text in "msg", or no "msg", means not verified.
        isIdentityVerified = parsed.contains("msg") && parsed["msg"] == true;

        QList<StaticIPModel> list;
        if (const auto data = parsed.find("ret_data"); data != parsed.end() && data->is_array()) {
          for (const Json& element : *data) {
            // The try sits inside the loop so that one malformed entry costs only itself.
            try {
              StaticIPModel model = StaticIPModel::fromJson(element);
              model.ping = drawnPing();
              list.append(model);
            } catch (const std::exception& error) {
              debugPrint(QStringLiteral("[static] unreadable entry skipped: ") +
                         QString::fromUtf8(error.what()));
            }
          }
        }
        const QList<PortForwardModel> rows = portForwardList.value();
        for (StaticIPModel& model : list) {
          for (const PortForwardModel& row : rows) {
            // Only static rows count, since a dynamic row could hold a port for other reasons; the
            // first row with the same IP gives the port.
            if (row.type == kPortFromStaticIP && row.staticIPModel &&
                row.staticIPModel->ip == model.ip) {
              model.bindPort = row.port;
              break;
            }
          }
        }
        staticIpList = list;
      }));
}

// The local lists change only once the engine has answered. If the request fails, just the overlay
// closes and the row stays bound.
void HomePageController::freePort(const QString& port) {
  Overlay::show();
  Json form = Json::object();
  form["port"] = port.toStdString();
  HttpRequest::request(
      QStringLiteral("/api/del_port_session"), form, engineBaseUrl(),
      whileAlive([](int, const QString&) { Overlay::dismiss(); }),
      // Whatever the engine answered, the port no longer serves this row.
      whileAlive([this, port](const Json&) {
        Overlay::dismiss();
        // The list returned here is not used; the table shown is the one updateSetPort gives
        // afterwards, so the two calls must keep this order.
        updatePortForwardList(kPortFree, port, std::nullopt, std::nullopt, std::nullopt);
        portForwardList = updateSetPort();
        debugPrint(QStringLiteral("[PortForward][controller][free_one_after_reload] port=%1 size=%2")
                       .arg(port)
                       .arg(portForwardList.value().size()));
        QList<TodayListModel> invalid = invalidList.value();
        invalid.removeIf([&port](const TodayListModel& entry) { return entry.BindPort == port; });
        invalidList = invalid;
        releaseApiToday(port);
      }));
}

// Works like freePort without naming a port: the tables change only after an answer, and passing
// none to releaseApiToday unbinds each stored entry.
void HomePageController::freeAllPort() {
  Overlay::show();
  HttpRequest::request(
      QStringLiteral("/api/freed_proxy_port"), Json::object(), engineBaseUrl(),
      whileAlive([](int, const QString&) { Overlay::dismiss(); }),
      whileAlive([this](const Json&) {
        Overlay::dismiss();
        freePortForwardList();
        portForwardList = updateSetPort();
        invalidList = QList<TodayListModel>();
        releaseApiToday(std::nullopt);
      }));
}

// Collects the used rows into a list of its own first, because each re-binding replaces
// portForwardList while the chain is still running.
void HomePageController::setLastPortsSession(Done done) {
  QList<PortForwardModel> candidates;
  for (const PortForwardModel& row : portForwardList.value()) {
    if (row.isUsed()) candidates.append(row);
  }
  debugPrint(QStringLiteral("[AutoRebind] candidates=%1").arg(candidates.size()));
  rebindRows(candidates, std::move(done));
}

// Re-binds one row at a time: it takes the first, and that row's completion calls this method
// again with the rest. Three rows give calls with 3, 2, 1 and 0 rows, and the empty call runs
// `done`.
void HomePageController::rebindRows(QList<PortForwardModel> rows, Done done) {
  if (rows.isEmpty()) {
    if (done) done();
    return;
  }
  const PortForwardModel row = rows.takeFirst();
  const QString ip = row.bindIP.value_or(QString());
  // Must come after takeFirst, since it copies the shortened list; captured earlier, it would
  // bring the same row back forever.
  const auto next = [this, rows, done]() { rebindRows(rows, done); };
  debugPrint(QStringLiteral("[AutoRebind] try port=%1 ip=%2 type=%3")
                 .arg(row.port, ip)
                 .arg(row.type.value_or(0)));

  if (row.type == kPortFromStaticIP) {
    const QString line = QStringLiteral("[AutoRebind][static] port=%1 ip=%2").arg(row.port, ip);
    // An expired static IP is freed in the local table without a request to the engine, and the
    // chain moves on.
    if (row.staticIPModel && proxyIsExpired(row.staticIPModel->expire_time)) {
      debugPrint(line + QStringLiteral(" expired -> free"));
      portForwardList = freePortForward(row.port);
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
  // The result is ignored on purpose of the chain: a skipped or refused row must not keep the
  // remaining ones from being tried.
  MiansetPortSession(row.port, SetPortType::other, row.favoriteListModel, row.lineModel,
                     row.todayListModel, {}, [line, next](bool) {
                       debugPrint(line + QStringLiteral(" done"));
                       next();
                     });
}

}  // namespace kiv::ui
