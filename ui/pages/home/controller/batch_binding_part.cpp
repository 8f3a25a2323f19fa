#include "pages/home/controller/batch_binding_part.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "common/effects.h"
#include "common/services.h"
#include "http/engine_control_client.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "model/decimal_text.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/bind_form.h"
#include "pages/home/controller/binding_part.h"
#include "pages/home/controller/line_list_part.h"
#include "pages/home/controller/line_list_query.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/stored_today_lists.h"
#include "utils/clock.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"
#include "utils/line_identity.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {

// One port of the batch: the line bound to it, kept beside the engine's item
// so that its place is recorded as the provider gave it (a city such as
// "Winston-Salem" would not survive a split of the item's "area").
struct BatchSlot {
  int port = 0;
  LineModel line;
  QString plainSerial;
  QString sessionId;
};

struct BatchPlan {
  int begin = 0;
  int count = 0;
  bool ipBilling = true;
  QString userSession;
  QList<BatchSlot> bindings;
  Json items = Json::array();
};

namespace {

constexpr char kBatchTag[] = "[BatchStarBind]";
// Fixed values of every item, as the engine's batch route expects them.
constexpr qint64 kBatchExpiredTime = 1667690228;
constexpr qint64 kBatchFlowLimit = 1024000;
constexpr int kBatchUserType = 1;
constexpr int kLoggedPairs = 10;
// After the batch: the balances, then the line list, once the provider has
// counted the new bindings.
constexpr int kBatchBalanceDelayMs = 1000;
constexpr int kBatchLineListDelayMs = 1500;

void batchLog(const QString& text) { debugPrint(QLatin1String(kBatchTag) + text); }

std::string batchText(const QString& text) { return text.toStdString(); }

Json batchItem(const BatchSlot& slot, const BatchPlan& plan) {
  const LineModel& line = slot.line;
  const QString poolTag = line.poolTag.value_or(QString());
  Json item;
  // The engine reads country, city and state from "area"; it goes as the
  // provider's values joined, unchanged.
  item["area"] =
      batchText(line.country + QLatin1Char('-') + line.city + QLatin1Char('-') + line.state);
  item["check_type"] = plan.ipBilling ? 0 : 1;
  item["client_ip"] = batchText(line.ip);
  item["expired_time"] = kBatchExpiredTime;
  item["flow_limit"] = kBatchFlowLimit;
  item["port"] = slot.port;
  item["region"] = line.server_region ? Json(batchText(*line.server_region)) : Json(nullptr);
  item["server"] = batchText(line.server);
  item["session_id"] = batchText(slot.sessionId);
  item["sn"] = batchText(line.sn);
  item["user_session"] = batchText(plan.userSession);
  item["user_type"] = kBatchUserType;
  item["operator"] = batchText(line.operatorName.value_or(QString()));
  item["pool_tag"] = batchText(poolTag.isEmpty() ? QStringLiteral("1") : poolTag);
  item["isp"] = batchText(line.isp.value_or(QString()));
  return item;
}

// One item per line, each line once, for at most `count` lines: the batch
// never binds, nor charges, more than the ports it was confirmed for.
BatchPlan planBatch(const QList<LineModel>& lines, int begin, int count, bool ipBilling,
                    const QString& userSession, const QString& uuid) {
  BatchPlan plan{.begin = begin,
                 .count = count,
                 .ipBilling = ipBilling,
                 .userSession = userSession,
                 .bindings = {},
                 .items = Json::array()};
  QSet<QString> serials;
  for (const LineModel& line : lines) {
    if (plan.bindings.size() >= count) break;
    const QString plainSerial = decipheredOrSelf(line.sn);
    // The engine serves a line on one port: a repeat would only move it
    // from the port it was just bound to, and be charged again.
    if (serials.contains(plainSerial)) {
      batchLog(QStringLiteral(" repeated line ip=%1 sent once").arg(line.ip));
      continue;
    }
    serials.insert(plainSerial);
    BatchSlot slot{.port = begin + int(plan.bindings.size()),
                   .line = line,
                   .plainSerial = plainSerial,
                   .sessionId = CryptoUtils::md5String(plainSerial + uuid)};
    plan.items.push_back(batchItem(slot, plan));
    plan.bindings.append(slot);
  }
  return plan;
}

// Lines of one address but other serials are all bound; the repeated
// addresses are only noted.
void logBatchLines(const BatchPlan& plan) {
  QHash<QString, int> seen;
  for (const BatchSlot& slot : plan.bindings) ++seen[slot.line.ip];
  QStringList repeated;
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    if (it.value() > 1) repeated.append(it.key());
  }
  if (!repeated.isEmpty()) {
    batchLog(QStringLiteral(" duplicate IPs in fetched lines=%1").arg(repeated.size()));
    for (const QString& ip : repeated) batchLog(QStringLiteral(" dup ip=") + ip);
  }
  QStringList pairs;
  for (int i = 0; i < plan.bindings.size() && i < kLoggedPairs; ++i) {
    pairs.append(QStringLiteral("%1=%2").arg(plan.bindings[i].port).arg(plan.bindings[i].line.ip));
  }
  batchLog(QStringLiteral(" items=%1 first=%2").arg(plan.bindings.size()).arg(pairs.join(' ')));
}

TodayListModel batchTodayEntry(const BatchSlot& slot, const QString& bindTime, bool ipBilling) {
  const LineModel& line = slot.line;
  TodayListModel entry(line.sn, line.server, line.ip, bindTime, line.country, line.state, line.city,
                       line.postal.value_or(QString()));
  entry.status = QStringLiteral("Online");
  entry.usable = true;
  entry.isBind = true;
  entry.isIPBind = ipBilling;
  entry.BindPort = QString::number(slot.port);
  entry.port = slot.port;
  entry.isp = line.isp.value_or(QString());
  const QString poolTag = line.poolTag.value_or(QString());
  entry.poolTag = poolTag.isEmpty() ? QStringLiteral("1") : poolTag;
  return entry;
}

// The port row's record of the line: what a binding needs to be made again.
LineModel batchRowLine(const LineModel& line) {
  LineModel row;
  row.ip = line.ip;
  row.country = line.country;
  row.city = line.city;
  row.isp = line.isp.value_or(QString());
  row.sn = line.sn;
  row.server = line.server;
  row.state = line.state;
  row.server_region = line.server_region;
  row.operatorName = line.operatorName;
  const QString poolTag = line.poolTag.value_or(QString());
  row.poolTag = poolTag.isEmpty() ? QStringLiteral("1") : poolTag;
  return row;
}

Json batchReportEntry(const BatchSlot& slot) {
  const LineModel& line = slot.line;
  Json entry;
  entry["city"] = batchText(line.city);
  entry["country"] = batchText(line.country);
  entry["ip"] = batchText(line.ip);
  entry["server"] = batchText(decipheredOrSelf(line.server));
  entry["session_id"] = batchText(slot.sessionId);
  entry["sn"] = batchText(slot.plainSerial);
  entry["state"] = batchText(line.state);
  entry["ttype"] = "3";
  return entry;
}

// The slots whose port the engine holds for their own line (address and
// serial): the engine passes over a port another program holds and an item
// it can't decipher, and a later item of the same serial takes the line from
// an earlier port.
QList<BatchSlot> slotsBoundIn(const BatchPlan& plan, const QList<EngineSession>& sessions) {
  QList<BatchSlot> bound;
  for (const BatchSlot& slot : plan.bindings) {
    const bool held = std::any_of(sessions.begin(), sessions.end(), [&](const EngineSession& s) {
      return s.port == slot.port && s.clientIp == slot.line.ip && s.sn == slot.plainSerial;
    });
    if (held) {
      bound.append(slot);
    } else {
      batchLog(QStringLiteral(" port=%1 ip=%2 not bound by the engine; not recorded")
                   .arg(slot.port)
                   .arg(slot.line.ip));
    }
  }
  return bound;
}

// The stored API today list takes each bound port on the first entry of its
// address. It is a convenience copy: a list that cannot be read is left as
// it is.
void markApiTodayBatch(StoredTodayLists& stored, const QList<BatchSlot>& bound) {
  QList<QPair<QString, int>> ports;
  for (const BatchSlot& slot : bound) ports.append({slot.line.ip, slot.port});
  try {
    stored.bindApiBatch(ports);
  } catch (const std::exception& error) {
    batchLog(QStringLiteral(" API today list left as it was: ") + QString::fromUtf8(error.what()));
  }
}

// The ports the batch sent that the engine holds no session on: a line the
// batch bound there and then lost, or the line that served the port before
// the batch replaced it. Their rows must not keep a line nothing serves.
QSet<int> portsLeftEmpty(const BatchPlan& plan, const QList<EngineSession>& sessions) {
  QSet<int> empty;
  for (const BatchSlot& slot : plan.bindings) empty.insert(slot.port);
  for (const EngineSession& session : sessions) empty.remove(session.port);
  return empty;
}

}  // namespace

BatchBindingPart::BatchBindingPart(Services& services, const AccountSession& session,
                                   PortBindings& ports, StoredTodayLists& storedToday,
                                   BindingPart& binding, const AccountPart& account,
                                   const LineListPart& lines, BatchBindingHooks hooks,
                                   QObject* parent)
    : QObject(parent),
      services_(services),
      session_(session),
      ports_(ports),
      storedToday_(storedToday),
      binding_(binding),
      account_(account),
      lines_(lines),
      hooks_(std::move(hooks)) {}

void BatchBindingPart::laterInSession(int delayMs, Done work) {
  session_.later(this, delayMs, std::move(work));
}

// The range as asked for, not as many ports as lines came: a port the batch
// left unbound is checked through the engine, and the outcome only logged.
void BatchBindingPart::auditBatchRange(int begin, int count) {
  const int end = begin + count - 1;
  QList<QString> missing;
  QHash<QString, int> boundIps;
  int bound = 0;
  for (const PortForwardModel& row : ports_.portForwardList().value()) {
    const qint64 port = readDecimalInteger(row.port).value_or(-1);
    if (port < begin || port > end) continue;
    if (row.isUsed()) {
      ++bound;
      ++boundIps[*row.bindIP];
    } else {
      missing.append(row.port);
    }
  }
  const QString audit = QLatin1String(kBatchTag) + QStringLiteral("[AUDIT]");
  debugPrint(audit + QStringLiteral(" boundInRange=%1 count=%2 begin=%3 end=%4")
                         .arg(bound)
                         .arg(count)
                         .arg(begin)
                         .arg(end));
  if (!missing.isEmpty()) debugPrint(audit + QStringLiteral(" missing=") + missing.join(','));
  for (auto it = boundIps.cbegin(); it != boundIps.cend(); ++it) {
    if (it.value() > 1) debugPrint(audit + QStringLiteral(" repeated ip=") + it.key());
  }
  for (const QString& port : missing) {
    const QString line = audit + QStringLiteral(" port=") + port;
    hooks_.checkPort(
        port,
        [line](int code, const QString& message) {
          debugPrint(line + QStringLiteral(" check FAIL code=%1 msg=%2").arg(code).arg(message));
        },
        [line](const Json&) { debugPrint(line + QStringLiteral(" check OK")); });
  }
}

// Everything the batch changes in the stored lists, the today list and the
// port rows is read, changed and stored here, in one turn of the event
// loop, so a binding or a merge that landed while the engine worked is kept.
// Only the slots the engine bound are recorded and reported.
void BatchBindingPart::recordBatch(const BatchPlan& plan, const QList<BatchSlot>& bound,
                                   const QSet<int>& leftEmpty) {
  Effects& effects = services_.effects;
  if (bound.size() < plan.count) {
    effects.showInfo(trKey("%1 of %2 ports were bound").arg(bound.size()).arg(plan.count));
  } else {
    effects.showSuccess(trKey("bacthbind"));
  }
  const QString bindTime = QString::number(services_.clock.unixSeconds());
  Json reports = Json::array();
  QList<MovedLine> rows;
  for (const BatchSlot& slot : bound) {
    const TodayListModel entry = batchTodayEntry(slot, bindTime, account_.isIpBilling().value());
    storedToday_.prependToday(entry);
    hooks_.showTodayEntry(entry);
    // A line the batch bound leaves any other port it served.
    MovedLine& row = rows.emplace_back();
    row.port = QString::number(slot.port);
    row.values = {.type = kPortFromLine,
                  .bindIP = slot.line.ip,
                  .city = slot.line.city,
                  .country = slot.line.country,
                  .binding = {.lineModel = batchRowLine(slot.line)}};
    row.line = LineIdentity::ofSerial(slot.plainSerial);
    if (!account_.isIpBilling().value()) reports.push_back(batchReportEntry(slot));
  }
  if (!leftEmpty.isEmpty()) {
    batchLog(QStringLiteral(" ports the engine holds nothing on: %1").arg(leftEmpty.size()));
    ports_.freeRowsWhere([&leftEmpty](int port) { return leftEmpty.contains(port); });
  }
  ports_.recordMovedLines(rows);
  hooks_.settleTodayList();
  markApiTodayBatch(storedToday_, bound);
  isBatchBinding_ = false;

  if (!reports.empty()) {
    services_.repository.MianAddTodayListBatchRequest(
        QString::fromStdString(reports.dump()),
        [](int code, const QString&) {
          debugPrint(QStringLiteral("[AddTodayListBatch] controller fail code=%1").arg(code));
        },
        [] { debugPrint(QStringLiteral("[AddTodayListBatch] controller success")); });
  }
  auditBatchRange(plan.begin, plan.count);
  laterInSession(kBatchBalanceDelayMs, [this] { hooks_.refreshBalances(); });
  laterInSession(kBatchLineListDelayMs, [this] { hooks_.reloadLineList(); });
}

void BatchBindingPart::dropLateBatch(const BatchPlan& plan) {
  batchLog(QStringLiteral(" answered after its session ended; nothing recorded"));
  for (const BatchSlot& slot : plan.bindings) binding_.releaseLatePort(QString::number(slot.port));
}

void BatchBindingPart::confirmBatch(std::shared_ptr<BatchPlan> plan, AccountSession::Id session) {
  if (!session_.isCurrent(session)) {
    dropLateBatch(*plan);
    return;
  }
  const QPointer<BatchBindingPart> self(this);
  services_.engine.getProxyPort(
      [self, session](int code, const QString& message) {
        batchLog(QStringLiteral(" the engine's sessions can't be read code=%1 msg=%2; nothing "
                                "recorded")
                     .arg(code)
                     .arg(message));
        if (!self || !self->session_.isCurrent(session)) return;
        self->isBatchBinding_ = false;
        self->services_.effects.showError(message);
      },
      [self, plan, session](const QList<EngineSession>& sessions) {
        if (!self) return;
        if (!self->session_.isCurrent(session)) {
          self->dropLateBatch(*plan);
          return;
        }
        self->recordBatch(*plan, slotsBoundIn(*plan, sessions), portsLeftEmpty(*plan, sessions));
      });
}

void BatchBindingPart::bindBatch(std::shared_ptr<BatchPlan> plan, AccountSession::Id session) {
  const QPointer<BatchBindingPart> self(this);
  auto answered = std::make_shared<bool>(false);
  services_.engine.batchSetPortSession(
      plan->items,
      [self, session](int code, const QString& message) {
        batchLog(QStringLiteral(" engine refused code=%1 msg=%2").arg(code).arg(message));
        if (self && self->session_.isCurrent(session) && code == NetError::kUnreadable) {
          self->services_.effects.showError(message);
        }
      },
      [self, plan, answered, session](const Json& answer) {
        batchLog(QStringLiteral(" engine answer=") + debugText(answer));
        *answered = true;
        if (self) self->confirmBatch(plan, session);
      },
      [self, answered, session](const PostResult&) {
        if (self && !*answered && self->session_.isCurrent(session)) {
          self->isBatchBinding_ = false;
        }
      });
}

void BatchBindingPart::BatchStarBind(int beginPort, int count) {
  if (isBatchBinding_.value()) return;
  if (!account_.isLogin().value()) return;
  isBatchBinding_ = true;
  const QString userSession = CryptoUtils::tavroskEncrypto(account_.storedAccount().username);
  const QString device = getUUID(services_.storage, services_.device);
  const AccountSession::Id session = session_.current();
  BatchGetLinelistRequest(lines_.proxyListFilter().value(), count, false,
                          whileAlive([this, beginPort, count, userSession, device,
                                      session](const QList<LineModel>& lines) {
                            // Signed out meanwhile: nothing goes to the engine.
                            if (!session_.isCurrent(session)) return;
                            if (lines.isEmpty()) {
                              isBatchBinding_ = false;
                              services_.effects.showInfo(trKey("No matching IP found"));
                              return;
                            }
                            BatchPlan plan =
                                planBatch(lines, beginPort, count, account_.isIpBilling().value(),
                                          userSession, device);
                            logBatchLines(plan);
                            bindBatch(std::make_shared<BatchPlan>(std::move(plan)), session);
                          }),
                          whileAlive([this, session] {
                            if (session_.isCurrent(session)) isBatchBinding_ = false;
                          }));
}

void BatchBindingPart::BatchGetLinelistRequest(
    const FilterModel& filter, int count, bool isLoading,
    std::function<void(const QList<LineModel>&)> successBlock, Done done) {
  if (!account_.isLogin().value()) {
    if (done) done();
    return;
  }
  // Taken by the lines or by a repeat; otherwise the request ends the batch.
  auto taken = std::make_shared<bool>(false);
  services_.repository.BatchgetLineListRequest(
      lineListQueryFor(filter, account_.storedAccount(), count),
      whileAlive([this, count, successBlock, done, taken](int code, const QString& message) {
        batchLog(QStringLiteral(" line request failed code=%1 msg=%2").arg(code).arg(message));
        // The line list's failures are reported by its callers; an answer
        // that can't be read must not end the batch in silence.
        if (code == NetError::kUnreadable) services_.effects.showError(message);
        if (!NetError::isTimeout(code)) return;
        *taken = true;
        BatchGetLinelistRequest(lines_.proxyListFilter().value(), count, true, successBlock, done);
      }),
      isLoading,
      [successBlock, taken](const QList<LineModel>& lines) {
        *taken = true;
        if (successBlock) successBlock(lines);
      },
      whileAlive([done, taken](const QList<LineModel>&) {
        if (!*taken && done) done();
      }));
}

void BatchBindingPart::confirmBatchBind() {
  hooks_.showBatchBindTip(false);
  if (isBatchBinding_.value()) return;
  LocalStorage& storage = services_.storage;
  const auto begin = readDecimalInteger(storage.getBeginPort());
  const auto count = readDecimalInteger(storage.getPortNum());
  // The settings pane stores whole numbers only; anything else binds nothing.
  if (!begin || !count || *count < 1) return;
  if (!account_.isIpBilling().value()) {
    BatchStarBind(int(*begin), int(*count));
    return;
  }
  // Held while the balance is asked for, so a second confirmation meanwhile
  // starts nothing.
  isBatchBinding_ = true;
  hooks_.askIpBalance(
      whileAlive([this, first = int(*begin), ports = int(*count)](std::optional<int> ips) {
        isBatchBinding_ = false;
        // A balance that could not be read binds nothing and is no
        // reason to ask for a recharge.
        if (!ips) {
          services_.effects.showError(trKey("The balance could not be read; nothing was bound"));
          return;
        }
        if (ports > *ips) {
          hooks_.showInsufficientIpBalanceAlert();
          return;
        }
        BatchStarBind(first, ports);
      }));
}

void BatchBindingPart::showBatchBindTip(const QString& count) {
  batchBindCountText_ = count;
  hooks_.showBatchBindTip(true);
}

void BatchBindingPart::closeBatchBindTip() { hooks_.showBatchBindTip(false); }

void BatchBindingPart::forgetRunningBatch() { isBatchBinding_ = false; }

QString BatchBindingPart::batchBindCountLine() const {
  if (account_.isIpBilling().value()) {
    return trKey("The current number of IPs to be extracted is:") + batchBindCountText_.value();
  }
  return trKey("Batch-bound IP count:") + batchBindCountText_.value() + trKey("itemsSuffix");
}

}  // namespace kiv::ui
