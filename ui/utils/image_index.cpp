#include "utils/image_index.h"

#include <QFile>

#include <sqlite3.h>

#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS images ("
    " address TEXT PRIMARY KEY NOT NULL,"
    " file TEXT NOT NULL,"
    " fetched_at INTEGER NOT NULL,"
    " size INTEGER NOT NULL)";
constexpr const char* kFind = "SELECT file, fetched_at, size FROM images WHERE address = ?1";
constexpr const char* kPut =
    "INSERT OR REPLACE INTO images (address, file, fetched_at, size) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kRemove = "DELETE FROM images WHERE address = ?1";

// One prepared statement, finalised when it goes out of scope. A statement
// that did not prepare fails every step.
class IndexStatement {
 public:
  IndexStatement(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~IndexStatement() { sqlite3_finalize(statement_); }
  IndexStatement(const IndexStatement&) = delete;
  IndexStatement& operator=(const IndexStatement&) = delete;

  bool prepared() const { return statement_ != nullptr; }

  IndexStatement& bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (statement_) {
      sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
  }
  IndexStatement& bind(int index, qint64 value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

  QString text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
  }
  qint64 integer(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Whether the file holds a sound index of our layout: the table exists (or
// was just made), every statement prepares and SQLite finds no damage.
bool isUsable(sqlite3* db) {
  if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  for (const char* sql : {kFind, kPut, kRemove}) {
    if (!IndexStatement(db, sql).prepared()) return false;
  }
  IndexStatement check(db, "PRAGMA quick_check");
  return check.step() == SQLITE_ROW && check.text(0) == QLatin1String("ok");
}

}  // namespace

void ImageIndex::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

ImageIndex::ImageIndex(const QString& filePath) : path_(filePath) {
  if (open()) return;
  // The cache can always be fetched again, so a bad index is not worth
  // keeping: start over with an empty one.
  debugPrint(QStringLiteral("[images] index unusable, rebuilt: ") + path_);
  QFile::remove(path_);
  QFile::remove(path_ + QStringLiteral("-journal"));
  if (!open()) debugPrint(QStringLiteral("[images] index unavailable: ") + path_);
}

ImageIndex::~ImageIndex() = default;

bool ImageIndex::open() {
  db_.reset();
  if (path_.isEmpty()) return false;
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(path_.toUtf8().constData(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, Closer> owned(db);
  if (opened != SQLITE_OK || !isUsable(db)) return false;
  db_ = std::move(owned);
  return true;
}

std::optional<ImageIndexEntry> ImageIndex::find(const QString& address) const {
  IndexStatement find(db_.get(), kFind);
  if (find.bind(1, address).step() != SQLITE_ROW) return std::nullopt;
  return ImageIndexEntry{find.text(0), find.integer(1), find.integer(2)};
}

bool ImageIndex::put(const QString& address, const ImageIndexEntry& entry) {
  IndexStatement put(db_.get(), kPut);
  put.bind(1, address).bind(2, entry.fileName).bind(3, entry.fetchedAt).bind(4, entry.size);
  return put.step() == SQLITE_DONE;
}

void ImageIndex::remove(const QString& address) {
  IndexStatement remove(db_.get(), kRemove);
  remove.bind(1, address).step();
}

}  // namespace kiv::ui
