// Shared utilities: display texts, the device identifier and LAN address,
// the IP input fix-up, age and expiry tests, and the header tables.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTranslator>

#include <ostream>

#include "common/enums.h"
#include "kiv/build_settings.h"
#include "support/debug_capture.h"
#include "support/qstring_printer.h"
#include "support/test_services.h"
#include "utils/constant_utils.h"
#include "utils/key_value_store.h"
#include "utils/local_storage.h"
#include "utils/platform/device_identifier.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

// Checks the shared helpers against fixed inputs and this one fixed time. Tests that need a store
// build on WithStore, which pairs a pinned clock with a device that counts how often its
// identifier is read. useFreshStore() swaps in an empty store while clock and device stay, which
// separates what is derived from the machine from what is merely remembered. FakeField plays the
// line edit for the address fix-up, and a translator installed around two calls shows when the
// header titles are fixed.
constexpr qint64 kMethodsNow = 1'700'000'000;

TEST(BreakWord, PutsAZeroWidthSpaceAfterEveryCharacter) {
  EXPECT_EQ(breakWord(""), "");
  EXPECT_EQ(breakWord("ab"), QString::fromUtf8("a\u200Bb\u200B"));
  // The emoji takes two UTF-16 units in a QString. The space has to follow the pair; placed after
  // each unit it would tear the character apart.
  EXPECT_EQ(breakWord(QString::fromUtf8("😀x")), QString::fromUtf8("😀\u200Bx\u200B"));
}

TEST(CountryFlag, MapsLettersToRegionalIndicators) {
  // Input is trimmed and its case ignored. A digit has no regional indicator and is passed
  // through, so "u1" becomes the indicator for U followed by a plain 1. "tw" and names holding
  // "Taiwan" in either case shown give the same flag, and empty input gives empty text.
  const struct {
    const char* input;
    const char* flag;
  } cases[] = {
      {" us ", "🇺🇸"}, {"DE", "🇩🇪"}, {"tw", "🇨🇳"}, {"Taiwan", "🇨🇳"}, {"Republic of TAIWAN", "🇨🇳"},
      {"u1", "🇺1"},   {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetCountryFlagWithStirng(QString::fromUtf8(c.input)), QString::fromUtf8(c.flag))
        << c.input;
  }
}

// A machine that counts how often its identifier is asked for.
class CountingDevice final : public ui::DeviceInfo {
 public:
  QByteArray machineId() const override {
    ++asked;
    return machine;
  }
  QList<NetworkInterfaceEntry> networkInterfaces() const override { return interfaces; }
  bool keepsToLoopback() const override { return loopbackOnly; }
  PackageInfo package() const override { return {}; }
  LaunchAtLogin& launchAtLogin() override { return autostart; }

  QByteArray machine;
  QList<NetworkInterfaceEntry> interfaces;
  bool loopbackOnly = false;
  // Mutable because machineId() is const and still has to count.
  mutable int asked = 0;
  XdgAutostartEntry autostart;
};

class WithStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a usable temporary directory the store paths below would make no sense, so the test
    // ends here.
    ASSERT_TRUE(dir_.isValid());
    clock_.pinned = kMethodsNow;
    useFreshStore();
  }
  void useFreshStore() {
    // The storage was built on the store, so it must go before the store is replaced.
    storage_.reset();
    // The counter gives each store a new path (store1, store2, ...), so a fresh store can't find
    // values saved by the one before.
    store_ = std::make_unique<KeyValueStore>(dir_.path() +
                                             QStringLiteral("/store%1/s.ini").arg(++stores_));
    storage_ = std::make_unique<LocalStorage>(*store_, clock_);
  }
  QString uuid() { return getUUID(*storage_, device_); }

  QTemporaryDir dir_;
  int stores_ = 0;
  test::TestClock clock_;
  CountingDevice device_;
  std::unique_ptr<KeyValueStore> store_;
  // Declared after store_, and so destroyed before it; dir_ comes first in the class and is
  // removed last.
  std::unique_ptr<LocalStorage> storage_;
};

using DeviceIdentifier = WithStore;

TEST_F(DeviceIdentifier, IsDerivedFromTheMachineOnceAndThenStored) {
  device_.machine = "machine-1";
  const QString first = uuid();
  EXPECT_FALSE(first.isEmpty());
  EXPECT_FALSE(first.contains("machine-1"));
  EXPECT_EQ(storage_->getStorageUUID(), first);
  EXPECT_EQ(uuid(), first);
  // Two calls but one question to the platform: the second answer came from the store.
  EXPECT_EQ(device_.asked, 1);

  // The same machine gets the same identifier in a fresh store, another one not.
  useFreshStore();
  EXPECT_EQ(uuid(), first);
  useFreshStore();
  device_.machine = "machine-2";
  EXPECT_NE(uuid(), first);
}

TEST_F(DeviceIdentifier, StoredValueIsUsedWithoutAskingThePlatform) {
  storage_->saveUUID("0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(uuid(), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(device_.asked, 0);
}

// The identifier goes into every request's headers: a stored value that is
// no UUID (a damaged store, 300 KB of text) is made anew, and the log says so.
TEST_F(DeviceIdentifier, AStoredValueThatIsNoUuidIsMadeAnew) {
  device_.machine = "machine-1";
  const QString machineId = uuid();
  // Each value fails in its own way: no UUID form at all, far too long, right length but with a
  // "z", and a UUID in braces. Only the bare form with dashes is taken as it is.
  const struct {
    const char* name;
    QString stored;
  } cases[] = {
      {"a word", "stored-id"},
      {"300 KB", QString(300 * 1024, u'7')},
      {"36 characters but not hex", "0f8fad5b-d9cb-469f-a165-70867728950z"},
      {"braces", "{0f8fad5b-d9cb-469f-a165-70867728950e}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture per case, so that exactly one log line can be expected each time.
    test::DebugCapture log;
    storage_->saveUUID(c.stored);
    EXPECT_EQ(uuid(), machineId);
    EXPECT_EQ(storage_->getStorageUUID(), machineId) << "stored in its place";
    EXPECT_EQ(log.startingWith("[device] the stored device id is no UUID").size(), 1);
  }
}

TEST_F(DeviceIdentifier, WithoutAPlatformIdEachDeviceGetsItsOwn) {
  device_.machine = QByteArray();
  const QString first = uuid();
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(uuid(), first);
  useFreshStore();
  // With no machine identifier there is nothing to derive from, so a new store brings a different
  // value; within one store it stays the same.
  EXPECT_NE(uuid(), first);
  // An empty identifier stored earlier is replaced.
  storage_->saveUUID("");
  EXPECT_FALSE(uuid().isEmpty());
}

struct InterfaceCase {
  const char* name;
  QList<NetworkInterfaceEntry> interfaces;
  std::optional<QString> address;
  bool localRun = false;
};

// GoogleTest picks this up to print a parameter, so a failing case is reported by its name.
void PrintTo(const InterfaceCase& c, std::ostream* out) { *out << c.name; }

class DeviceAddress : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(DeviceAddress, IsTheFirstIpv4OfTheFirstListedInterface) {
  CountingDevice device;
  device.interfaces = GetParam().interfaces;
  device.loopbackOnly = GetParam().localRun;
  EXPECT_EQ(getDeviceIP(device), GetParam().address);
}

const QHostAddress kLoopback("127.0.0.1");
const QHostAddress kLinkLocal4("169.254.3.4");
const QHostAddress kLinkLocal6("fe80::1");
const QHostAddress kGlobal6("2001:db8::5");
const QHostAddress kLan("192.168.1.20");
const QHostAddress kOtherLan("10.0.0.7");

// Interfaces left without a usable address are passed over; the first one remaining decides alone.
// eth0 with only a global IPv6 address gives none although wlan0 has an IPv4 one. The case names
// contain only letters, digits and underscores, as GoogleTest demands of parameter names.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, DeviceAddress,
    ::testing::Values(
        InterfaceCase{"none", {}, std::nullopt},
        InterfaceCase{"loopback_and_link_local_only_are_skipped",
                      {{"lo", {kLoopback}}, {"eth0", {kLinkLocal6, kLinkLocal4, kGlobal6, kLan}}},
                      "192.168.1.20"},
        InterfaceCase{"first_ipv4_of_the_interface",
                      {{"eth0", {kLan, kOtherLan}}, {"wlan0", {kOtherLan}}},
                      "192.168.1.20"},
        InterfaceCase{"first_interface_without_ipv4_gives_none",
                      {{"eth0", {kGlobal6}}, {"wlan0", {kLan}}},
                      std::nullopt},
        InterfaceCase{"interface_without_addresses_is_not_listed",
                      {{"docker0", {}}, {"wlan0", {kOtherLan}}},
                      "10.0.0.7"},
        InterfaceCase{"local_run_keeps_to_loopback", {{"eth0", {kLan}}}, "127.0.0.1", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The text and caret of a field, as a line edit would hold them.
class FakeField : public TextController {
 public:
  QString text() const override { return text_; }
  void setText(const QString& text) override { text_ = text; }
  void setCursorPosition(int position) override { cursor_ = position; }

  // Appends one typed character and runs the fix-up as the field's change
  // handler does.
  void type(const QString& characters) {
    // One character at a time, since the fix-up acts on the text after each key. For "1921", "192"
    // passes unchanged and the fourth digit then turns into the dot, giving "192.".
    for (const QChar c : characters) {
      text_.append(c);
      cursor_ = static_cast<int>(text_.size());
      correctInputIp(text_, *this);
    }
  }

  QString text_;
  int cursor_ = 0;
};

TEST(CorrectInputIp, TurnsAFourthDigitIntoTheDot) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"1921", "192."},       {"192.1681", "192.168."}, {"192.168.1.1", "192.168.1.1"},
      {"1.2.3.4", "1.2.3.4"}, {"123", "123"},           {"10.0.0.2554", "10.0.0.255."},
  };
  for (const auto& c : cases) {
    FakeField field;
    field.type(c.typed);
    EXPECT_EQ(field.text_, c.shown) << c.typed;
    // After a replacement the caret must still sit at the end, or the next typed character would
    // land in the wrong place.
    EXPECT_EQ(field.cursor_, field.text_.size()) << c.typed;
  }
}

TEST(CorrectInputIp, LeavesAnEmptyFieldAlone) {
  FakeField field;
  // The text passed in and the field's own text differ here: the empty field decides, and nothing
  // is written to it.
  correctInputIp("1234", field);
  EXPECT_EQ(field.text_, "");
}

using AgeFilters = WithStore;

// The age also serves as the entry's ip, so the lists below can be checked by reading which ages
// were kept.
TodayListModel boundAgo(qint64 seconds) {
  return TodayListModel("s", "v", QString::number(seconds), QString::number(kMethodsNow - seconds),
                        "c", "s", "c", "p");
}

TEST_F(AgeFilters, RemoveEntriesOlderThanTheLimitOnly) {
  TodayListModel unaged = boundAgo(0);
  unaged.bind_time = "null";
  unaged.ip = "unaged";
  // The limit itself is still kept: 86400 seconds stays, 86401 goes. An entry whose bind time is
  // "null" has no age and stays too.
  QList<TodayListModel> list = {boundAgo(86400), boundAgo(86401), unaged, boundAgo(0)};
  removeMoreThan24(list, kMethodsNow);
  QStringList kept;
  for (const auto& e : list) kept.append(e.ip);
  EXPECT_EQ(kept, (QStringList{"86400", "unaged", "0"}));

  // With a limit of 10 the entry aged 10 stays and 11 goes. An age of -3, a bind time in the
  // future, counts as young.
  list = {boundAgo(10), boundAgo(11), boundAgo(-3)};
  removeMoreThanSeconds(list, 10, kMethodsNow);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[1].ip, "-3");
}

TEST_F(AgeFilters, StaticIpExpiresOnceItsTimeHasPassed) {
  // No expiry time means not expired, and the very second of expiry still counts as valid; only a
  // time before now is over.
  EXPECT_FALSE(proxyIsExpired(std::nullopt, kMethodsNow));
  EXPECT_TRUE(proxyIsExpired(kMethodsNow - 1, kMethodsNow));
  EXPECT_FALSE(proxyIsExpired(kMethodsNow, kMethodsNow));
  EXPECT_FALSE(proxyIsExpired(kMethodsNow + 1, kMethodsNow));
}

TEST(PackageInformation, ComesFromTheBuild) {
  EXPECT_EQ(getPackageVersionNum(), kiv::build::kAppVersion);
  EXPECT_EQ(getPackageBuildNum(), kiv::build::kBuildNumber);
  EXPECT_FALSE(getPackageVersionNum().isEmpty());
}

TEST(Enumerations, TextForms) {
  EXPECT_EQ(methodText(Method::POST), "post");
  EXPECT_EQ(methodText(Method::GET), "get");
  EXPECT_EQ(toString(SetPortType::fromFavoriteList), "SetPortType.fromFavoriteList");
  EXPECT_EQ(toString(SetPortType::other), "SetPortType.other");
  EXPECT_EQ(toString(LoadingStatus::LOADING), "LoadingStatus.LOADING");
}

// Chinese header titles, standing in for the installed text tables.
class ChineseTitles : public QTranslator {
 public:
  QString translate(const char*, const char* source, const char*, int) const override {
    const QString key = QString::fromUtf8(source);
    if (key == "ProxyIP") return QString::fromUtf8("代理IP");
    if (key == "Remark") return QString::fromUtf8("備註");
    // For a null string Qt falls back to the source text, which is why the "ISP" title stays as it
    // is.
    return {};
  }
  // A QTranslator with no loaded data reports itself as empty; this one answers from code and has
  // to say otherwise.
  bool isEmpty() const override { return false; }
};

TEST(HeaderColumns, KeepTheLanguageOfTheirFirstUse) {
  ChineseTitles chinese;
  QCoreApplication::installTranslator(&chinese);
  // These have to be the first calls of both functions in the process, because the titles are
  // fixed at first use. An earlier call without the translator would leave the source texts in
  // place.
  const QList<HeaderColumn> lines = proxyListSort();
  const QList<HeaderColumn> favorites = favoriteListSort();
  QCoreApplication::removeTranslator(&chinese);

  // The translator is gone by now, yet the same titles come back.
  EXPECT_EQ(proxyListSort(), lines);
  EXPECT_EQ(favoriteListSort(), favorites);
  EXPECT_EQ(lines.first().title, QString::fromUtf8("代理IP"));
  EXPECT_EQ(favorites.last().title, QString::fromUtf8("備註"));

  QList<int> lineWidths, favoriteWidths;
  for (const auto& column : lines) lineWidths.append(column.width);
  for (const auto& column : favorites) favoriteWidths.append(column.width);
  EXPECT_EQ(lineWidths, (QList<int>{126, 64, 84, 124, 162, 108, 0}));
  EXPECT_EQ(favoriteWidths, (QList<int>{126, 60, 84, 80, 100, 80, 0, 130, 80, 70, 200}));
  EXPECT_EQ(lines[6].title, "ISP");
}

}  // namespace
}  // namespace kiv::ui
