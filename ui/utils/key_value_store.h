#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace kiv::ui {

// The persistent key-value store of the user interface: texts, integers and
// booleans in one INI file. A write is seen at once by every later read and
// reaches the disk on a later turn of the event loop (or at flush()), all
// writes of one turn in one disk write. When the file can't be written (a
// folder in its place, a file the user may not write) the program goes on
// with what it holds in memory, and the first disk write that fails is
// reported to the handler given.
//
// The file holds the sign-in record and the session token, so it is kept
// readable by its owner only: the file is 0600 and its folder, which belongs
// to the store alone, is 0700. Only a regular file is given that mode, never
// a folder or a link that stands in its place. Nothing read from it is
// logged here.
//
// Keys are exact texts, user names included; they are escaped on disk so
// that no two keys share an entry (QSettings would treat "/" as a group).
class KeyValueStore {
 public:
  explicit KeyValueStore(const QString& filePath);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The program's store: <config folder>/KIVProxy/KIV_S5_Proxy.ini
  static QString defaultFilePath();

  QString filePath() const { return path_; }

  bool contains(const QString& key) const;
  // Every key the file holds, as it was given to the setters.
  QStringList keys() const;
  // QSettings could not parse the file as it was read at the start (it kept
  // what it could read of it).
  bool hasFormatError() const;
  // A stored value as text, whatever type it was written as.
  std::optional<QString> text(const QString& key) const;
  // A stored value as an integer; none when absent or not a decimal integer.
  std::optional<qint64> integer(const QString& key) const;
  // A stored value as a bool; none when absent or not a bool.
  std::optional<bool> boolean(const QString& key) const;

  void setText(const QString& key, const QString& value);
  void setInteger(const QString& key, qint64 value);
  void setBoolean(const QString& key, bool value);
  void remove(const QString& key);

  // Writes pending changes now and keeps the file owner-only.
  void flush();

  // Moves the file to `newPath` and goes on with an empty file at the old
  // path. False, with the file kept, when it could not be moved.
  bool moveAside(const QString& newPath);

  // Runs once, with the file's path, when a disk write first fails.
  void onWriteFailed(std::function<void(const QString& path)> handler) {
    writeFailed_ = std::move(handler);
  }
  // A disk write has failed in this run. QSettings keeps the first error it
  // met, so the store counts as unwritable from then on.
  bool hasWriteFailed() const { return failureReported_; }
  // How often a key was set or removed, and how often changes were written
  // to the disk, since the store was made.
  qint64 writeCount() const { return writes_; }
  qint64 diskWriteCount() const { return diskWrites_; }

 private:
  void changed();
  void protectFile() const;
  // Makes an empty owner-only file when there is none, then reads the file.
  void open();

  QString path_;
  std::unique_ptr<QSettings> settings_;
  // The disk write of this turn's changes is due.
  QTimer syncTimer_;
  std::function<void(const QString& path)> writeFailed_;
  bool failureReported_ = false;
  bool pending_ = false;
  qint64 writes_ = 0;
  qint64 diskWrites_ = 0;
};

}  // namespace kiv::ui
