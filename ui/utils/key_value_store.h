#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace kiv::ui {

// The persistent key-value store of the user interface: texts, integers and
// booleans in one INI file. A write is seen at once by every later read and
// reaches the disk on a later turn of the event loop (or at flush()).
//
// The file holds the sign-in record and the session token, so it is kept
// readable by its owner only: the file is 0600 and its folder, which belongs
// to the store alone, is 0700. Nothing read from it is logged here.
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

 private:
  void protectFile() const;

  QString path_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace kiv::ui
