#include "host/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace kiv::host {
namespace {

// How long a later start tries to reach the running copy, which may be
// between taking its lock and listening.
constexpr int kReachMs = 5000;
constexpr int kAttemptMs = 500;

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

SingleInstance::SingleInstance(const QString& profileFolder, QObject* parent)
    : QObject(parent),
      profileFolder_(QDir(profileFolder).absolutePath()),
      // A socket name, not a path: a profile's path may be longer than a
      // socket path may be. One per profile and user.
      serverName_(QStringLiteral("KIV_S5_Proxy-") +
                  QString::fromLatin1(
                      QCryptographicHash::hash(profileFolder_.toUtf8(), QCryptographicHash::Sha256)
                          .toHex()
                          .left(32))),
      lock_(profileFolder_ + QStringLiteral("/KIV_S5_Proxy.lock")) {
  lock_.setStaleLockTime(0);  // a lock is stale only when its process is gone
}

QString SingleInstance::programProfile() {
  // The settings store keeps its file in this folder (KeyValueStore).
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/KIVProxy");
}

bool SingleInstance::claim() {
  QDir().mkpath(profileFolder_);
  if (lock_.tryLock(0)) {
    listen();
    return true;
  }
  if (lock_.error() != QLockFile::LockFailedError) {
    // A profile that can't hold a lock (a full disk, a folder that can't be
    // written) still has one copy at most: a running copy listens on the
    // socket whether or not it holds the lock, so the socket decides. (The
    // settings store says what it makes of that folder.)
    if (askTheRunningCopy(kAttemptMs)) {
      say("another copy runs on this profile; it was asked to come forward");
      return false;
    }
    listen();
    say("the profile can't be locked; no other copy answers on its socket");
    return true;
  }
  if (askTheRunningCopy(kReachMs)) {
    say("another copy runs on this profile; it was asked to come forward");
  } else {
    say("another copy holds this profile but did not answer");
  }
  return false;
}

bool SingleInstance::bringForwardTheRunningCopy() {
  QDir().mkpath(profileFolder_);
  if (lock_.tryLock(0)) {
    lock_.unlock();
    return false;
  }
  // A held lock means a copy is there, perhaps not listening yet; without
  // any lock only the socket can tell.
  const bool held = lock_.error() == QLockFile::LockFailedError;
  return askTheRunningCopy(held ? kReachMs : kAttemptMs);
}

void SingleInstance::listen() {
  // The lock is ours (or none can be had and nobody answered): a socket left
  // by a copy that ended without closing it is nobody's.
  QLocalServer::removeServer(serverName_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(serverName_)) {
    std::printf("later starts can't reach this copy: %s\n", qPrintable(server_.errorString()));
    std::fflush(stdout);
    return;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
      peer->deleteLater();
      say("another start brought this window forward");
      emit anotherStartAsked();
    }
  });
}

bool SingleInstance::askTheRunningCopy(int reachMs) const {
  const QDeadlineTimer deadline(reachMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(kAttemptMs)) {
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace kiv::host
