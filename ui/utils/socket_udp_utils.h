#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "common/macro.h"
#include "model/model_json.h"
#include "model/todayList_model.h"

class QHostAddress;
class QUdpSocket;

namespace kiv::ui {

class Clock;
class EventBus;
class LocalStorage;
class RandomSource;
struct SharedState;

// What the report reader works with.
struct UdpReportSinks {
  LocalStorage& storage;
  EventBus& events;
  const Clock& clock;
  RandomSource& random;
  const SharedState& shared;
};

// The one listener of the engine's UDP reports (127.0.0.1, port 10003): lines
// that the engine extracted and bound itself are stored in the API history,
// handed with linesReported to the owner of the user's API today list (one
// write each per report) and with linesWithPortsReported to the port table,
// then announced with ApiHistoryListEvent. The engine's notices
// that it freed ports (code 50 with the ports, code 100 for all) are passed
// on as enginePortsFreed.
//
// Any local program can send to the port: only datagrams from the socket
// the engine of this program reports from are read, every other one is
// dropped unread.
//
//   udp.acceptReportsFrom(reportPort);  // the engine's, from its start
//   udp.waitUDPMsg();   // after each engine start
//   udp.onSocketDone(); // at sign-out
//   connect(&udp, &SocketUDPUtils::linesReported, ...);
//   connect(&udp, &SocketUDPUtils::linesWithPortsReported, ...);
//
// UI thread only.
class SocketUDPUtils : public QObject {
  Q_OBJECT
 public:
  SocketUDPUtils(UdpReportSinks sinks, int port = kEngineUdpPort, QObject* parent = nullptr);

  int port() const { return port_; }
  bool isListening() const { return isListening_; }
  // True while reported lines are being stored. Each store counts itself in
  // and out, so two overlapping stores keep it true until both are done; the
  // auto-proxy pane waits for false before it reads the stored lists.
  bool isSavingUdpItems() const { return savingCount_ > 0; }
  // How many reported lines have been stored since the start: the
  // auto-proxy loop compares it before and after an extraction to know when
  // every line of its answer has been reported.
  qint64 storedLineCount() const { return storedLineCount_; }

  // The local port on 127.0.0.1 the engine's reports come from; 0 (no
  // engine of ours) drops every datagram.
  void acceptReportsFrom(quint16 port) { reportPort_ = port; }
  // Binds and listens once; a second call while listening only says so.
  void waitUDPMsg();
  // Closes the socket and stops listening.
  void onSocketDone();
  void onSocketError(const QString& error);
  // Reads every datagram waiting on the socket.
  void onSocketData();
  // Handles one report datagram.
  void handleDatagram(const QByteArray& datagram);

  void _addApiHistoryItems(const Json& items);
  void _addTodayListItems(const Json& items);

 signals:
  // Every reported line, to be stored in the user's API today list before
  // anything else reads it: the receiver runs while isSavingUdpItems().
  void linesReported(const QList<kiv::ui::TodayListModel>& entries);
  // Reported lines, some of them bound to a port; the port table gives
  // those their rows.
  void linesWithPortsReported(const QList<kiv::ui::TodayListModel>& entries);
  // The engine says it freed these ports, or every port when `all`.
  void enginePortsFreed(const QList<int>& ports, bool all);

 private:
  // A notice of freed ports (code 50 or 100); false for any other datagram.
  bool handleFreeNotice(const Json& report);

  // Whether a datagram came from the engine's report socket.
  bool isFromEngine(const QHostAddress& sender, quint16 senderPort) const;

  UdpReportSinks sinks_;
  int port_;
  quint16 reportPort_ = 0;
  int savingCount_ = 0;
  qint64 storedLineCount_ = 0;
  QUdpSocket* _bindSocket = nullptr;
  bool isListening_ = false;
};

}  // namespace kiv::ui
