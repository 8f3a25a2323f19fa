#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

struct sqlite3;

namespace kiv::ui {

// Where the picture of one address is kept and since when.
struct ImageIndexEntry {
  // A name inside the cache folder.
  QString fileName;
  // Unix seconds of the fetch.
  qint64 fetchedAt = 0;
  qint64 size = 0;
};

// The index of the image cache: one row per address in an SQLite file. Every
// value goes in through bound parameters, so an address may hold any text.
// A file that is damaged, unreadable or of another layout is replaced by an
// empty index; when even that fails the index stays closed, finds nothing
// and keeps nothing. UI thread only.
class ImageIndex {
 public:
  explicit ImageIndex(const QString& filePath);
  ~ImageIndex();
  ImageIndex(const ImageIndex&) = delete;
  ImageIndex& operator=(const ImageIndex&) = delete;

  bool isOpen() const { return db_ != nullptr; }

  std::optional<ImageIndexEntry> find(const QString& address) const;
  // Adds the row of the address or replaces it; false when it was not kept.
  bool put(const QString& address, const ImageIndexEntry& entry);
  void remove(const QString& address);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };

  bool open();

  QString path_;
  std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace kiv::ui
