#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace kiv::host {

// One copy of the program per profile (the configuration folder that holds
// its settings): two copies would share one settings file and one engine
// control port, and the second would drive the first one's engine and
// account. The first start holds a lock in the profile and listens on a
// local socket that only the same user can reach; a later start on the
// same profile finds the lock held, asks the running copy to come forward
// and ends.
//
//   SingleInstance single(SingleInstance::programProfile());
//   if (!single.claim()) return 0;   // the running copy came forward
//   connect(&single, &SingleInstance::anotherStartAsked, ...);
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& profileFolder, QObject* parent = nullptr);

  // The program's profile: the folder of its settings file.
  static QString programProfile();

  // True when this is the profile's only copy (it then listens for later
  // starts); false when another copy holds it and was asked to come
  // forward. When the profile can't be locked at all, a copy that answers
  // on the socket holds it.
  bool claim();
  // Asks a copy running on this profile to come forward, without claiming
  // the profile: true when one answered.
  bool bringForwardTheRunningCopy();

 signals:
  // A later start on this profile asked this copy to come forward.
  void anotherStartAsked();

 private:
  void listen();
  // Whether a copy answers on the socket within `reachMs`.
  bool askTheRunningCopy(int reachMs) const;

  QString profileFolder_;
  QString serverName_;
  QLockFile lock_;
  QLocalServer server_;
};

}  // namespace kiv::host
