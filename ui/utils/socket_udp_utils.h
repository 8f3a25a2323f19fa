#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "common/macro.h"
#include "pages/home/model/model_json.h"
#include "pages/home/model/port_forward_model.h"

class QUdpSocket;

namespace kiv::ui {

// True while reported lines are being stored. Each store counts itself in
// and out, so two overlapping stores keep it true until both are done; the
// auto-proxy pane waits for false before it reads the stored lists.
bool isSavingUdpItems();

// The one listener of the engine's UDP reports (127.0.0.1, port 10003): lines
// that the engine extracted and bound itself are stored in the API history,
// the user's API today list and the port table, then announced with
// ApiHistoryListEvent.
//
//   SocketUDPUtils::instance().waitUDPMsg();   // after each engine start
//   SocketUDPUtils::instance().onSocketDone(); // at sign-out
//   connect(&SocketUDPUtils::instance(), &SocketUDPUtils::portForwardListChanged, ...);
class SocketUDPUtils : public QObject {
  Q_OBJECT
 public:
  // Created at first use; lives as long as the application. UI thread only.
  static SocketUDPUtils& instance();

  int port() const { return port_; }
  // The port of the next waitUDPMsg (tests use a free one).
  void setPort(int port) { port_ = port; }
  bool isListening() const { return isListening_; }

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
  // The port table after a reported line took its port; the home controller
  // replaces its port-forward list with it.
  void portForwardListChanged(const QList<kiv::ui::PortForwardModel>& rows);

 private:
  SocketUDPUtils();

  int port_ = kEngineUdpPort;
  QUdpSocket* _bindSocket = nullptr;
  bool isListening_ = false;
};

}  // namespace kiv::ui
