#include "utils/key_value_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include "model/decimal_text.h"

namespace kiv::ui {
namespace {

constexpr auto kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr auto kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// QSettings reads "/" (and "\") as group separators and folds repeated ones,
// so "a/b" and "a//b/" would share an entry. Escaping "%" first keeps the
// mapping one-to-one; keys without these characters are written as they are.
QString diskKey(const QString& key) {
  QString escaped = key;
  escaped.replace(u'%', QStringLiteral("%25"));
  escaped.replace(u'/', QStringLiteral("%2F"));
  escaped.replace(u'\\', QStringLiteral("%5C"));
  return escaped;
}

QString keyOf(const QString& diskKey) {
  QString key = diskKey;
  key.replace(QStringLiteral("%2F"), QStringLiteral("/"));
  key.replace(QStringLiteral("%5C"), QStringLiteral("\\"));
  key.replace(QStringLiteral("%25"), QStringLiteral("%"));
  return key;
}

}  // namespace

KeyValueStore::KeyValueStore(const QString& filePath) : path_(filePath) {
  const QString folder = QFileInfo(path_).absolutePath();
  QDir().mkpath(folder);
  QFile::setPermissions(folder, kOwnerOnlyFolder);
  open();
  syncTimer_.setSingleShot(true);
  syncTimer_.setInterval(0);
  QObject::connect(&syncTimer_, &QTimer::timeout, [this] { flush(); });
}

KeyValueStore::~KeyValueStore() {
  // Whoever would be told may be gone by now.
  writeFailed_ = {};
  flush();
}

QString KeyValueStore::defaultFilePath() {
  const QString configRoot =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return configRoot + QStringLiteral("/KIVProxy/KIV_S5_Proxy.ini");
}

void KeyValueStore::open() {
  // An empty owner-only file before QSettings writes: QSettings replaces the
  // file atomically and keeps an existing file's mode.
  QFile file(path_);
  if (!file.exists()) file.open(QIODevice::WriteOnly, kOwnerOnlyFile);
  protectFile();
  settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

bool KeyValueStore::contains(const QString& key) const { return settings_->contains(diskKey(key)); }

QStringList KeyValueStore::keys() const {
  QStringList keys;
  for (const QString& stored : settings_->allKeys()) keys.append(keyOf(stored));
  return keys;
}

bool KeyValueStore::hasFormatError() const { return settings_->status() == QSettings::FormatError; }

bool KeyValueStore::moveAside(const QString& newPath) {
  // What this run changed goes with the old file.
  flush();
  settings_.reset();
  const bool moved = QFile::rename(path_, newPath);
  open();
  return moved;
}

std::optional<QString> KeyValueStore::text(const QString& key) const {
  const QVariant value = settings_->value(diskKey(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

std::optional<qint64> KeyValueStore::integer(const QString& key) const {
  const QVariant value = settings_->value(diskKey(key));
  if (!value.isValid()) return std::nullopt;
  // In this run the value keeps the type it was written with; read back from
  // the file it is text.
  if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
    return value.toLongLong();
  }
  return readDecimalInteger(value.toString());
}

std::optional<bool> KeyValueStore::boolean(const QString& key) const {
  const QVariant value = settings_->value(diskKey(key));
  if (!value.isValid()) return std::nullopt;
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const QString stored = value.toString();
  if (stored == u"true") return true;
  if (stored == u"false") return false;
  return std::nullopt;
}

void KeyValueStore::setText(const QString& key, const QString& value) {
  settings_->setValue(diskKey(key), value);
  changed();
}

void KeyValueStore::setInteger(const QString& key, qint64 value) {
  settings_->setValue(diskKey(key), value);
  changed();
}

void KeyValueStore::setBoolean(const QString& key, bool value) {
  settings_->setValue(diskKey(key), value);
  changed();
}

void KeyValueStore::remove(const QString& key) {
  // QSettings reads an empty key as "every key"; no setting is named so.
  if (key.isEmpty()) return;
  settings_->remove(diskKey(key));
  changed();
}

void KeyValueStore::changed() {
  ++writes_;
  pending_ = true;
  if (!syncTimer_.isActive()) syncTimer_.start();
}

void KeyValueStore::flush() {
  syncTimer_.stop();
  settings_->sync();
  if (pending_) ++diskWrites_;
  pending_ = false;
  protectFile();
  // QSettings keeps the first error it met; nothing it holds is lost, only
  // not on the disk, so the program goes on and says so once.
  if (settings_->status() == QSettings::AccessError && !failureReported_) {
    failureReported_ = true;
    qWarning().noquote() << "[settings] cannot be written:" << path_;
    if (writeFailed_) writeFailed_(path_);
  }
}

void KeyValueStore::protectFile() const {
  // A folder, or a link to someone else's file, at the path is not ours to change.
  const QFileInfo info(path_);
  if (info.isFile() && !info.isSymLink()) QFile::setPermissions(path_, kOwnerOnlyFile);
}

}  // namespace kiv::ui
