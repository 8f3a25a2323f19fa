// The image cache and the label that shows its pictures, against the
// stand-in provider on loopback: what is fetched and what answers from disk,
// expiry on a pinned clock, addresses that must never be fetched, failures
// that must leave nothing behind, and an index file that went bad.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/image_cache.h"
#include "standin/asio_common.h"
#include "support/ports.h"
#include "support/qstring_printer.h"
#include "support/standin_provider.h"
#include "support/test_services.h"
#include "utils/image_index.h"
#include "widget/network_image.h"

namespace kiv::ui {
namespace {

using namespace std::chrono_literals;
using standin::HttpReply;
using test::waitUntil;

// 604800 seconds, the unit the pinned clock counts in. makeCache() passes
// ImageCache::kDefaultExpiry and not this value, so the expiry test holds only while the two are
// the same length.
constexpr qint64 kWeek = 7 * 24 * 3600;

// Encodes a 40 by 20 picture of one colour in memory. The tests rely on the size: it tells a real
// picture from a null one, and its 2:1 shape becomes 100 by 50 in a square label of 100.
QByteArray pngOf(const QColor& colour) {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

HttpReply pngReply(const QColor& colour) {
  const QByteArray png = pngOf(colour);
  // The length is passed along because PNG data holds zero bytes; building the string from the
  // pointer alone would end it at the first of them.
  return {200, "image/png", std::string(png.constData(), png.size())};
}

// The file is closed when `file` goes out of scope, so the bytes are written out before the caller
// goes on. A failed ASSERT leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Wraps a ready reply in the awaitable that a route handler returns. The reply is taken by value
// so that it lives in the coroutine's own frame and not in a temporary of the handler.
standin::awaitable<HttpReply> answerWith(HttpReply reply) { co_return reply; }

// Answers late enough that other loads and addresses come in meanwhile.
standin::awaitable<HttpReply> answerLate(HttpReply reply) {
  co_await standin::timeout(300ms);
  co_return reply;
}

void addPictureRoutes(standin::Standin& standin) {
  auto& routes = standin.accountRoutes();
  routes.add("GET", "/test/red.png",
             [](const standin::HttpRequest&) { return answerWith(pngReply(Qt::red)); });
  routes.add("GET", "/test/blue.png",
             [](const standin::HttpRequest&) { return answerWith(pngReply(Qt::blue)); });
  routes.add("GET", "/test/slow.png",
             [](const standin::HttpRequest&) { return answerLate(pngReply(Qt::red)); });
  // The body is a valid picture on purpose: only the status can be the reason for a null answer.
  routes.add("GET", "/test/missing.png", [](const standin::HttpRequest&) {
    HttpReply reply = pngReply(Qt::red);
    reply.status = 404;
    return answerWith(reply);
  });
  routes.add("GET", "/test/text", [](const standin::HttpRequest&) {
    return answerWith(HttpReply::text("this is no picture"));
  });
}

// Gives each test its own folder, clock, provider and cache. Members are destroyed from the bottom
// up, so the cache goes before the provider, the clock and the folder it works with.
class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider_.emplace(test::StandinProvider::defaultOptions(), addPictureRoutes);
    // Requests made while the provider started must not count, since allRequests() takes in every
    // path.
    provider_->standin().requestLog().clear();
    // Time stands still until a test moves it, so a slow run cannot age a stored copy.
    clock_.pinned = 1'700'000'000;
    cache_ = makeCache();
  }

  // Each call opens another cache over the same folder and clock. A second one therefore finds
  // what the first one stored, which is how the tests imitate a restart.
  std::unique_ptr<ImageCache> makeCache() {
    return std::make_unique<ImageCache>(folder(), clock_, ImageCache::kDefaultExpiry, 2000ms);
  }

  QString folder() const { return dir_.filePath(QStringLiteral("images")); }
  QString indexFile() const { return folder() + QStringLiteral("/index.sqlite3"); }

  QUrl address(const std::string& pathAndQuery) {
    return QUrl(QString::fromStdString(provider_->standin().accountApiUrl() + pathAndQuery));
  }

  // Loads through `cache` and waits for the answer, which must not come
  // inside load().
  QImage load(const QUrl& url, ImageCache* cache = nullptr) {
    // Keeps "no answer yet" apart from "answered with a null image", which is a valid result for a
    // failed load.
    std::optional<QImage> answer;
    (cache ? *cache : *cache_).load(url, [&](const QImage& image) { answer = image; });
    EXPECT_FALSE(answer.has_value()) << "answered inside load()";
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // A wait that ran out also returns a null image, but the check above has failed the test by
    // then, so it cannot pass for an expected failure.
    return answer.value_or(QImage());
  }

  // Compares the path alone. Two addresses that differ only in their query are counted together,
  // which the test with quotes in the address makes use of.
  int requestsFor(const QString& path) {
    int count = 0;
    for (const auto& entry : provider_->standin().requestLog().entries()) {
      if (entry.value("path", "") == path.toStdString()) ++count;
    }
    return count;
  }
  int allRequests() { return int(provider_->standin().requestLog().entries().size()); }

  // The picture files beside the index.
  QStringList pictureFiles() const {
    // Whatever lies beside the index counts as a picture, so a leftover partial file would also
    // fail the tests that expect one file or none.
    QStringList files = QDir(folder()).entryList(QDir::Files);
    files.removeAll(QStringLiteral("index.sqlite3"));
    return files;
  }

  QTemporaryDir dir_;
  test::TestClock clock_;
  std::optional<test::StandinProvider> provider_;
  std::unique_ptr<ImageCache> cache_;
};

// Loads each address three times: over the network, from the same cache, and from a second cache
// on the same folder. Only the first may reach the provider.
TEST_F(ImageCacheTest, FetchesOnceThenAnswersFromDiskAcrossRestarts) {
  struct Row {
    const char* name;
    std::string path;
    QSize size;
  };
  const std::vector<Row> rows{
      {"svg from the stand-in's assets", "/assets/popup.svg", QSize(320, 160)},
      {"png", "/test/red.png", QSize(40, 20)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QUrl url = address(row.path);

    const QImage fetched = load(url);
    EXPECT_EQ(fetched.size(), row.size);
    EXPECT_EQ(requestsFor(url.path()), 1);

    EXPECT_EQ(load(url), fetched);
    auto restarted = makeCache();
    EXPECT_EQ(load(url, restarted.get()), fetched);
    EXPECT_EQ(requestsFor(url.path()), 1) << "a stored copy was fetched again";
  }
  // The comparisons above show only that stored and fetched pictures agree; this one checks that
  // the colour is the one the route sent.
  EXPECT_EQ(load(address("/test/red.png")).pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(ImageCacheTest, CopyOlderThanTheExpiryIsFetchedAgain) {
  const QUrl url = address("/test/red.png");
  const qint64 fetchedAt = *clock_.pinned;
  ASSERT_FALSE(load(url).isNull());

  // The age is now exactly 604800 seconds, the last moment at which the copy counts as fresh. One
  // second more, as in the next step, makes it stale.
  clock_.pinned = fetchedAt + kWeek;
  ASSERT_FALSE(load(url).isNull());
  EXPECT_EQ(requestsFor(url.path()), 1) << "a copy exactly a week old is still fresh";

  clock_.pinned = fetchedAt + kWeek + 1;
  ASSERT_FALSE(load(url).isNull());
  EXPECT_EQ(requestsFor(url.path()), 2);

  // The new fetch starts a new week.
  clock_.pinned = fetchedAt + kWeek + 2;
  // The copy is one second old by its second fetch. Had the index kept the first fetch time, the
  // age would be 604802 seconds and a third request would follow.
  ASSERT_FALSE(load(url).isNull());
  EXPECT_EQ(requestsFor(url.path()), 2);
}

TEST_F(ImageCacheTest, RowWhoseFileIsGoneIsFetchedAgain) {
  const QUrl url = address("/test/red.png");
  ASSERT_FALSE(load(url).isNull());
  ASSERT_EQ(pictureFiles().size(), 1);
  // Removes the picture but leaves its row in the index, so the row alone must not be taken as
  // proof of a stored copy.
  ASSERT_TRUE(QFile::remove(QDir(folder()).filePath(pictureFiles().first())));

  EXPECT_FALSE(load(url).isNull());
  EXPECT_EQ(requestsFor(url.path()), 2);
  EXPECT_EQ(pictureFiles().size(), 1);
}

TEST_F(ImageCacheTest, OnlyWebAddressesAreFetched) {
  // A real picture, so that reading it would answer a picture.
  const QString localPicture = dir_.filePath(QStringLiteral("local.png"));
  writeFile(localPicture, pngOf(Qt::red));
  const auto port = QString::number(provider_->standin().accountApiPort());
  const QStringList addresses{
      QUrl::fromLocalFile(localPicture).toString(),
      QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/test/red.png"),
      QStringLiteral("javascript:fetch('http://127.0.0.1:") + port + QStringLiteral("/')"),
      QStringLiteral("http:///test/red.png"),
      QString(),
  };
  for (const auto& text : addresses) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(load(QUrl(text)).isNull());
  }
  EXPECT_EQ(allRequests(), 0);
}

TEST_F(ImageCacheTest, FailuresAnswerNullAndStoreNothing) {
  const QUrl refused(QStringLiteral("http://127.0.0.1:%1/test/red.png").arg(test::freeTcpPort()));
  const std::vector<std::pair<const char*, QUrl>> rows{
      {"status 404 with a picture", address("/test/missing.png")},
      {"body that is no picture", address("/test/text")},
      {"refused connection", refused},
  };
  for (const auto& [name, url] : rows) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(load(url).isNull());
    // Looks into the index directly, under the fully encoded address that serves as the key. A
    // null answer alone would not show whether a row had been left behind.
    EXPECT_FALSE(ImageIndex(indexFile()).find(url.toString(QUrl::FullyEncoded)).has_value());
  }
  EXPECT_TRUE(pictureFiles().isEmpty());
}

TEST_F(ImageCacheTest, LoadsOfOneAddressUnderWayShareOneFetch) {
  const QUrl url = address("/test/slow.png");
  std::vector<QImage> answers;
  // All three loads start before the event loop runs again, and the route holds its reply for 300
  // ms, so the second and third find the first still under way.
  for (int i = 0; i < 3; ++i)
    cache_->load(url, [&](const QImage& image) { answers.push_back(image); });

  ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
  for (const auto& image : answers) EXPECT_EQ(image.size(), QSize(40, 20));
  EXPECT_EQ(requestsFor(url.path()), 1);
}

TEST_F(ImageCacheTest, AddressWithQuotesAndSemicolonsIsStoredAndFound) {
  const QUrl url = address(R"(/test/red.png?name=it's';DROP TABLE images;--&q="x")");
  const QString key = url.toString(QUrl::FullyEncoded);
  // Guards the test itself: if encoding had replaced the quote and the semicolon, the key would no
  // longer put the index's SQL to the test.
  ASSERT_TRUE(key.contains('\'') && key.contains(';'));

  ASSERT_FALSE(load(url).isNull());
  EXPECT_TRUE(ImageIndex(indexFile()).find(key).has_value());
  EXPECT_FALSE(load(url).isNull());
  EXPECT_FALSE(load(address("/test/red.png")).isNull()) << "the table is still there";
  // One request for the address with the query and one for the plain address. The query is part of
  // the key, so they are separate entries, and the repeated load came from disk.
  EXPECT_EQ(requestsFor(QStringLiteral("/test/red.png")), 2);
}

// Makes a sound database whose "images" table has other columns, so opening the file succeeds and
// only the table's shape is wrong.
void createForeignTable(const QString& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE images (name TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(ImageCacheTest, DamagedIndexIsRebuiltEmpty) {
  const QUrl url = address("/test/red.png");
  ASSERT_FALSE(load(url).isNull());
  // Closes the index before its bytes are read, and before the file is replaced under it.
  cache_.reset();
  QFile original(indexFile());
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray sound = original.readAll();
  original.close();
  // Two rows below keep the first 4096 bytes and damage the rest. In a smaller file they would
  // change nothing.
  ASSERT_GT(sound.size(), 4096);

  struct Row {
    const char* name;
    std::function<void()> damage;
  };
  const std::vector<Row> rows{
      {"not a database", [&] { writeFile(indexFile(), "these are not the bytes of SQLite"); }},
      {"cut short", [&] { writeFile(indexFile(), sound.left(4096)); }},
      {"pages overwritten",
       [&] { writeFile(indexFile(), sound.left(4096) + QByteArray(sound.size() - 4096, '\xff')); }},
      {"a foreign table of the same name",
       [&] {
         QFile::remove(indexFile());
         createForeignTable(indexFile());
       }},
  };
  // Counts the fetch made before any damage. Each row adds exactly one: its first load finds an
  // empty index and fetches, its second is answered from disk, so the four rows end at 5.
  int expectedRequests = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.damage();
    auto rebuilt = makeCache();
    EXPECT_FALSE(load(url, rebuilt.get()).isNull());
    EXPECT_FALSE(load(url, rebuilt.get()).isNull());
    EXPECT_EQ(requestsFor(url.path()), ++expectedRequests) << "the rebuilt index keeps nothing "
                                                              "old and stores the new fetch";
  }
}

// The label, through the cache of a services bundle as the views reach it.
class NetworkImageTest : public ImageCacheTest {
 protected:
  static QColor centreColour(const QLabel& label) {
    const QImage shown = label.pixmap().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
  }

  // Brings its own image cache, which these tests pass to load() in place of the base fixture's
  // cache_.
  test::TestServices services_;
};

TEST_F(NetworkImageTest, ShowsTheLatestAddressScaledToFit) {
  ImageCache& images = services_.services().images;
  QPixmap placeholder(10, 10);
  placeholder.fill(Qt::gray);
  NetworkImage label(images);
  // A 40 by 20 picture fits a 100 by 100 label at 2.5 times its size, so 100 by 50 means a loaded
  // picture and 10 by 10 the placeholder.
  label.resize(100, 100);
  label.setPlaceholder(placeholder);

  label.setAddress(address("/test/red.png"));
  EXPECT_EQ(label.pixmap().size(), QSize(10, 10)) << "the placeholder shows while loading";
  ASSERT_TRUE(waitUntil([&] { return label.pixmap().size() == QSize(100, 50); }));
  EXPECT_EQ(centreColour(label), QColor(Qt::red));

  label.setAddress(address("/test/missing.png"));
  // Our own load of the address is answered after the label's.
  EXPECT_TRUE(load(address("/test/missing.png"), &images).isNull());
  EXPECT_EQ(label.pixmap().size(), QSize(10, 10)) << "a failure shows the placeholder";

  // The blue picture answers from disk at once; the slow red one comes later
  // and must not replace it.
  ASSERT_FALSE(load(address("/test/blue.png"), &images).isNull());
  label.setAddress(address("/test/slow.png"));
  label.setAddress(address("/test/blue.png"));
  ASSERT_TRUE(waitUntil([&] { return label.pixmap().size() == QSize(100, 50); }));
  // Red and blue have the same size, so only the colour tells them apart. Waiting for the slow
  // address first gives the late red answer its chance to overwrite the blue one.
  ASSERT_FALSE(load(address("/test/slow.png"), &images).isNull());
  EXPECT_EQ(centreColour(label), QColor(Qt::blue));

  // Deletes a label while its load is under way. The query makes this a new address, so it is
  // really fetched, and the load below waits until the answer that the label no longer takes has
  // come.
  auto* deleted = new NetworkImage(images);
  deleted->setAddress(address("/test/slow.png?deleted"));
  delete deleted;
  EXPECT_FALSE(load(address("/test/slow.png?deleted"), &images).isNull());
}

}  // namespace
}  // namespace kiv::ui
