/*
 * Receives JSON reports over loopback UDP, stores the lines they carry and passes them on as
 * signals and an event. acceptReportsFrom() names the one sender port that is read, and
 * waitUDPMsg() binds the socket. Each wake-up then goes through onSocketData(), which filters by
 * sender, to handleDatagram(), which tells notices of freed ports from lists of lines. A list is
 * parsed twice, once for the API history and once for the today list, so each store works on its
 * own entries. savingCount_ and storedLineCount_ let other code follow the today list store.
 */
#include "utils/socket_udp_utils.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QStringList>
#include <QUdpSocket>

#include <algorithm>
#include <exception>
#include <optional>

#include "common/shared_state.h"
#include "model/todayList_model.h"
#include "utils/clock.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/local_storage_support.h"
#include "utils/random_source.h"

namespace kiv::ui {
namespace {

// Counts one store in for its whole run, failures included.
class SavingScope {
 public:
  explicit SavingScope(int& count) : count_(count) { ++count_; }
  ~SavingScope() { --count_; }
  // A copy would count out without having counted in.
  SavingScope(const SavingScope&) = delete;
  SavingScope& operator=(const SavingScope&) = delete;

 private:
  int& count_;
};

const QString kTag = QStringLiteral("----[socket utils]----");

QString fieldText(const Json& item, const char* key) {
  const auto it = item.find(key);
  return debugText(it == item.end() ? nullptr : &*it);
}

using local_storage_support::shown;

QString rawFields(const Json& item) {
  return QStringLiteral("ip=") + fieldText(item, "ip") + QStringLiteral(", isp=") +
         fieldText(item, "isp") + QStringLiteral(", operator=") + fieldText(item, "operator");
}

// An empty ISP takes the operator, else the name; whether it changed.
bool fillIsp(TodayListModel& entry) {
  // Blank or missing text counts as empty: isp " ", no operator and name " A1 " give isp "A1".
  if (!entry.isp.value_or(QString()).trimmed().isEmpty()) return false;
  QString substitute = entry.operatorName.value_or(QString()).trimmed();
  if (substitute.isEmpty()) substitute = entry.name.value_or(QString()).trimmed();
  if (substitute.isEmpty()) return false;
  entry.isp = substitute;
  return true;
}

// A reported line is shown as fresh and working from the moment it arrived.
void markArrived(TodayListModel& entry, const UdpReportSinks& sinks) {
  // These four fields replace whatever the report said. Both stores call this separately, so the
  // same line can show different pings in the history and in the today list.
  entry.ping = drawnPing(sinks.random);
  entry.status = QStringLiteral("Online");
  entry.usable = true;
  entry.bind_time = QString::number(sinks.clock.unixSeconds());
}

// Turns a parse exception into no value, so one bad item is skipped and the rest of the report is
// still stored.
std::optional<TodayListModel> readEntry(const Json& item, const QString& tag) {
  try {
    return TodayListModel::fromJson(item);
  } catch (const std::exception& e) {
    debugPrint(tag + QStringLiteral(" skip unreadable item: ") + QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

bool hasPort(const TodayListModel& entry) { return entry.port && *entry.port > 0; }

}  // namespace

// The sinks are references, so the objects behind them must outlive this one. Nothing is bound
// until waitUDPMsg().
SocketUDPUtils::SocketUDPUtils(UdpReportSinks sinks, int port, QObject* parent)
    : QObject(parent), sinks_(sinks), port_(port) {}

void SocketUDPUtils::waitUDPMsg() {
  if (isListening_) {
    debugPrint(kTag + QStringLiteral("UDP already listening on ") + QString::number(port_));
    return;
  }
  auto* socket = new QUdpSocket(this);
  // Reports come from the engine in this process; nothing else may send them,
  // and no other program may share the port.
  if (!socket->bind(QHostAddress::LocalHost, static_cast<quint16>(port_),
                    QAbstractSocket::DontShareAddress)) {
    debugPrint(kTag + QStringLiteral("Bind UDP failed: ") + socket->errorString());
    // isListening_ is still false here, so a later call can try to bind again.
    delete socket;
    return;
  }
  connect(socket, &QUdpSocket::readyRead, this, &SocketUDPUtils::onSocketData);
  connect(socket, &QUdpSocket::errorOccurred, this,
          [this, socket](QAbstractSocket::SocketError) { onSocketError(socket->errorString()); });
  _bindSocket = socket;
  isListening_ = true;
  debugPrint(kTag + QStringLiteral("UDP listening on ") + QString::number(port_));
}

void SocketUDPUtils::onSocketDone() {
  if (_bindSocket != nullptr) {
    _bindSocket->close();
    // Deletion is deferred because this may run inside a slot the socket itself is calling.
    // Clearing the pointer also ends the loop in onSocketData() if a receiver closes the socket in
    // the middle of a read.
    _bindSocket->deleteLater();
    _bindSocket = nullptr;
  }
  isListening_ = false;
  debugPrint(kTag + QStringLiteral("Socket closed"));
}

// Only logs: the socket stays open and isListening_ keeps its value.
void SocketUDPUtils::onSocketError(const QString& error) {
  debugPrint(kTag + QStringLiteral("Socket error occurred, error=") + error);
}

bool SocketUDPUtils::isFromEngine(const QHostAddress& sender, quint16 senderPort) const {
  return reportPort_ != 0 && senderPort == reportPort_ &&
         sender.isEqual(QHostAddress(QHostAddress::LocalHost), QHostAddress::TolerantConversion);
}

void SocketUDPUtils::onSocketData() {
  // One wake-up may stand for several datagrams; read them all, in order.
  while (_bindSocket != nullptr && _bindSocket->hasPendingDatagrams()) {
    // This takes the datagram off the queue before the sender is checked, so a refused one cannot
    // hold up the loop.
    const QNetworkDatagram datagram = _bindSocket->receiveDatagram();
    if (!isFromEngine(datagram.senderAddress(), quint16(datagram.senderPort()))) {
      debugPrint(QStringLiteral("[UDP] dropped datagram from %1:%2: not this program's engine")
                     .arg(datagram.senderAddress().toString())
                     .arg(datagram.senderPort()));
      continue;
    }
    handleDatagram(datagram.data());
  }
}

void SocketUDPUtils::handleDatagram(const QByteArray& datagram) {
  // The last argument turns parse exceptions off; malformed text comes back as a discarded value,
  // tested next.
  const Json report = Json::parse(datagram.constBegin(), datagram.constEnd(), nullptr, false);
  if (report.is_discarded() || !report.is_object()) {
    debugPrint(QStringLiteral("[UDP] dropped datagram: not a JSON object, bytes=") +
               QString::number(datagram.size()));
    return;
  }
  // Notices must be tried first: their codes are not 0, so the check below would drop them without
  // a trace.
  if (handleFreeNotice(report)) return;
  const auto code = report.find("code");
  if (code == report.end() || !code->is_number_integer() || code->get<long long>() != 0) return;
  const auto data = report.find("data");
  if (data == report.end() || !data->is_array()) {
    debugPrint(QStringLiteral("[UDP] dropped datagram: data is not a list"));
    return;
  }

  debugPrint(QStringLiteral("[UDP][apiLinks] length=") + QString::number(data->size()));
  int index = 0;
  // This pass only logs. An item that is not an object still goes on to both stores, which parse
  // the list anew.
  for (const Json& item : *data) {
    if (!item.is_object()) {
      debugPrint(QStringLiteral("[UDP][apiLinks] raw_parse_error: item ") + QString::number(index) +
                 QStringLiteral(" is not an object"));
    } else {
      QStringList keys;
      for (const auto& field : item.items()) keys.append(QString::fromStdString(field.key()));
      debugPrint(QStringLiteral("[UDP][apiLinks][") + QString::number(index) +
                 QStringLiteral("] ") + rawFields(item) + QStringLiteral(", keys=") +
                 keys.join(QLatin1Char(',')));
    }
    ++index;
  }

  if (data->empty()) return;
  // Both stores run before the event, so its receivers find the history already updated. The event
  // is published even if no item could be read.
  _addApiHistoryItems(*data);
  _addTodayListItems(*data);
  sinks_.events.publish(ApiHistoryListEvent{});
}

// True means the datagram is dealt with and handleDatagram() stops; any code other than 50 or 100
// is left to it.
bool SocketUDPUtils::handleFreeNotice(const Json& report) {
  constexpr long long kPortsFreed = 50;
  constexpr long long kAllFreed = 100;
  const auto code = report.find("code");
  if (code == report.end() || !code->is_number_integer()) return false;
  if (code->get<long long>() == kAllFreed) {
    debugPrint(QStringLiteral("[UDP][notice] the engine freed every port"));
    // The port list is empty here, so receivers must look at the flag and not take the list as "no
    // ports".
    emit enginePortsFreed({}, true);
    return true;
  }
  if (code->get<long long>() != kPortsFreed) return false;
  // The ports as the free request named them: "40000,40001".
  const auto data = report.find("data");
  // Data that is missing or not a string gives an empty text, so no port is found and no signal
  // goes out.
  const QString text = data != report.end() && data->is_string()
                           ? QString::fromStdString(data->get<std::string>())
                           : QString();
  QList<int> ports;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int port = part.trimmed().toInt(&ok);
    // Parts that are not numbers or lie outside 1 to 65535 are skipped: "40000, x,0,40001" gives
    // 40000 and 40001.
    if (ok && port > 0 && port <= 65535) ports.append(port);
  }
  debugPrint(QStringLiteral("[UDP][notice] the engine freed ports=") + text);
  if (!ports.isEmpty()) emit enginePortsFreed(ports, false);
  return true;
}

void SocketUDPUtils::_addApiHistoryItems(const Json& items) {
  const QString tag = QStringLiteral("[UDP][_addApiHistoryItems]");
  QList<TodayListModel> entries;
  for (const Json& item : items) {
    if (item.is_object()) debugPrint(tag + QStringLiteral("[raw] ") + rawFields(item));
    auto entry = readEntry(item, tag);
    if (!entry) continue;
    if (fillIsp(*entry)) {
      debugPrint(tag + QStringLiteral("[fill] ip=") + entry->ip + QStringLiteral(", isp=") +
                 shown(entry->isp));
    }
    // Logged before markArrived(), so the status shown is still the one from the report.
    debugPrint(tag + QStringLiteral("[parsed] ip=") + entry->ip + QStringLiteral(", isp=") +
               shown(entry->isp) + QStringLiteral(", status=") + shown(entry->status));
    markArrived(*entry, sinks_);
    entries.append(*entry);
  }
  // One call for the whole report, made even when the list is empty.
  sinks_.storage.addApiHistoryList(entries);
}

void SocketUDPUtils::_addTodayListItems(const Json& items) {
  // Held until the method returns, so isSavingUdpItems() is true while directly connected
  // receivers of both signals run.
  const SavingScope saving(savingCount_);
  const QString tag = QStringLiteral("[UDP][_addTodayListItems]");
  QList<TodayListModel> entries;
  for (const Json& item : items) {
    if (item.is_object()) {
      debugPrint(tag + QStringLiteral("[raw] ") + rawFields(item));
      debugPrint(QStringLiteral("[UDP][api_item_raw_json] ") + model_json::dump(item));
    }
    auto entry = readEntry(item, tag);
    if (!entry) continue;
    debugPrint(tag + QStringLiteral("[parsed_before] ip=") + entry->ip + QStringLiteral(", isp=") +
               shown(entry->isp) + QStringLiteral(", port=") + shown(entry->port));
    if (fillIsp(*entry)) {
      debugPrint(tag + QStringLiteral("[fill] ip=") + entry->ip + QStringLiteral(", isp=") +
                 shown(entry->isp));
    }
    markArrived(*entry, sinks_);
    entry->isBind = true;
    // Taken from the shared state as each line is handled, not from the report.
    entry->isIPBind = sinks_.shared.ipBillingActive;
    // A line without a port has no bind port; the empty text marks that.
    entry->BindPort = hasPort(*entry) ? QString::number(*entry->port) : QString();
    debugPrint(QStringLiteral("[UDP][api_item_all_json] ") + model_json::dump(entry->toJson()));
    debugPrint(tag + QStringLiteral("[parsed_after] ip=") + entry->ip + QStringLiteral(", isp=") +
               shown(entry->isp) + QStringLiteral(", BindPort=") + shown(entry->BindPort));

    // Only the log differs: a line without a port is kept and stored like the others.
    if (!hasPort(*entry)) {
      debugPrint(tag + QStringLiteral("[port_forward_sync] skip: empty port"));
    }
    entries.append(*entry);
  }
  if (entries.isEmpty()) return;
  // A report of 30 lines is stored as one: each list is read and written once.
  emit linesReported(entries);
  // Raised after linesReported, so directly connected receivers have already run when the count
  // changes. Only readable items count: a report of 5 with 1 unreadable adds 4.
  storedLineCount_ += entries.size();
  // One line with a port is enough to send the whole list, so receivers must expect entries whose
  // BindPort is empty.
  if (std::none_of(entries.begin(), entries.end(), hasPort)) return;
  emit linesWithPortsReported(entries);
}

}  // namespace kiv::ui
