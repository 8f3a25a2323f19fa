/*
 * Checks the app's texts at three levels: the built-in tables themselves, the lookup that picks a
 * table and falls back, and the path a screen uses, from trKey through TranslationMgr to the
 * installed Qt translation. The current locale is state shared by the whole process, so the
 * fixture puts it back to English around each test that switches it. The lookup rules are tried on
 * a small hand-made set first and then on the real tables. The row arrays feed parameterized
 * tests, while the coverage tests walk test::kLookedUpKeys, so a key added there has to be in the
 * tables too. The last test shows that an open widget hears of a switch and can already read the
 * new text.
 */
#include "lang/text_lookup.h"
#include "lang/text_tables.h"
#include "lang/tr.h"
#include "lang/translation_mgr.h"
#include "support/qstring_printer.h"
#include "translation_keys.h"

#include <kiv/build_settings.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <optional>
#include <ostream>
#include <string>

namespace kiv::ui {
namespace {

const TextLocale kEnglish{"en", ""};
const TextLocale kChinese{"zh", "tw"};
const TextLocale kVietnamese{"vi", ""};
const TextLocale kIndonesian{"id", ""};

// Linear search by table name. An unknown name records a failure but lets the test run on with an
// empty table, which is static so that the returned reference stays valid. A match is returned by
// reference out of the loop, so callers rely on the list behind keys() living on.
const TextTable& builtinTable(const QString& name) {
  for (const auto& table : TranslationMgr::keys()) {
    if (table.name == name) return table;
  }
  ADD_FAILURE() << "no table " << name.toStdString();
  static const TextTable none;
  return none;
}

// Turns a key into a GoogleTest case name: letters and digits only.
std::string caseName(const char* key) {
  std::string name;
  for (const char* c = key; *c; ++c) {
    // "Do you want to continue?" becomes "Doyouwanttocontinue". Two keys of one suite that differ
    // only in the dropped characters would get the same name, and a key without a letter or digit
    // an empty one; GoogleTest refuses both.
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) {
      name += *c;
    }
  }
  return name;
}

// Every test starts from English so that none depends on another's switch.
class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override { TranslationMgr::install(kEnglish); }
  // The switch outlives the test object, so English is restored here as well, for whatever runs
  // next in the same process.
  void TearDown() override { TranslationMgr::updateLocale(kEnglish); }
};

// --- English texts that differ from their key -------------------------------

struct EnglishRow {
  const char* key;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and shows the key in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const EnglishRow& row, std::ostream* out) { *out << row.key; }

// TranslationTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EnglishTextTest : public TranslationTest, public ::testing::WithParamInterface<EnglishRow> {};

TEST_P(EnglishTextTest, ShowsItsOwnWording) {
  const auto& row = GetParam();
  EXPECT_EQ(trKey(row.key), QString::fromUtf8(row.text));
  // Looks past the translator into the table. value() returns a null string for a key that is not
  // there, and QString treats null and empty as equal, so for "itemsSuffix" this line cannot tell
  // absent from empty. The trKey check above can, because an absent key would come back as
  // "itemsSuffix".
  EXPECT_EQ(builtinTable("en").texts.value(QString::fromUtf8(row.key)),
            QString::fromUtf8(row.text));
}

// clang-format off
const EnglishRow kEnglishRows[] = {
    {"ApplicationSuccessful", "Application Successful !"},
    {"Applicationfailed", "Application failed !"},
    {"AutoProxy", "Auto Proxy"},
    {"AutoProxyPauseBillingTip1", "Your auto-agent will be paused when switching billing modes."},
    {"AutoProxyPauseBillingTip2", "Would you like to continue?"},
    {"Autoswitchtime", "Auto switch time:"},
    {"BillingModel", "Billing Model"},
    {"BindPort", "Bind Port"},
    {"CHE", "Default billing model: (After setting, the startup process will default to using the selected billing model)"},
    {"Clearfilters", "Clear filters"},
    {"Exhibition", "Show"},
    {"Exs", "Expiring soon:"},
    {"InvalidSocks5List", "Invalid Socks5 List"},
    {"Invalidtime", "Invalid time"},
    {"No matching IP found", "No matching IP found."},
    {"Numberofbindports", "Number of bind ports:"},
    {"Numberofinvalidports", "Number of invalid ports:"},
    {"StartAutoProxy", "Start Auto Proxy"},
    {"StopAutoProxy", "Stop Auto Proxy"},
    {"The current number of IPs to be extracted is:", "The number of IPs to consume is:"},
    {"Tip", "Tip:After enabling the automatic proxy function, the exit IP corresponding to each port will change at regular intervals based on the query conditions and port range you set. Please note that fees will be deducted every time."},
    {"Videotutorial", "Video tutorial"},
    {"bacthbind", "Batch allocation successful"},
    {"entportnum", "Please enter the number of ports"},
    {"entstarport", "Please enter the starting port"},
    {"entswitchtime", "Please enter the automatic switching time"},
    {"expand", "Expand"},
    {"extracted", "The extracted IP can't be used? Click to apply for refund of IPs balance."},
    {"itemsSuffix", ""},
    {"nosrp", "Number of static residential proxies:"},
    {"release", "Free"},
    {"requirements", "The IP you appealed does’t meet the refund requirements."},
    {"retract", "Retract"},
    {"savesuccess", "Saved successfully"},
    {"wed", "We'd like to know what you think about your experience with KIVproxy. After taking the suggestion, we will give away the IP for free."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Exceptions, EnglishTextTest, ::testing::ValuesIn(kEnglishRows),
                         [](const auto& info) { return caseName(info.param.key); });

TEST_F(TranslationTest, EveryOtherKeyIsItsOwnEnglishText) {
  QSet<QString> exceptions;
  for (const auto& row : kEnglishRows) exceptions.insert(QString::fromUtf8(row.key));
  // The set drops duplicates, so a key listed twice in kEnglishRows makes the count fall short.
  // Adding or removing a row there means changing this number.
  ASSERT_EQ(exceptions.size(), 35);
  for (const char* key : test::kLookedUpKeys) {
    if (exceptions.contains(QString::fromUtf8(key))) continue;
    // A key found in no table is also shown as itself, so this check alone does not prove that the
    // key is in the English table. EnglishHoldsEveryLookedUpKeyAndNothingElse covers that.
    EXPECT_EQ(trKey(key), QString::fromUtf8(key)) << key;
  }
}

// --- Rows fixed in all four languages ---------------------------------------

struct TellingRow {
  const char* key;
  const char* en;
  const char* zhTw;
  const char* vi;
  const char* id;
};

void PrintTo(const TellingRow& row, std::ostream* out) { *out << row.key; }

// One case per row; all four languages are switched through inside that case, and TearDown then
// returns to English.
class TellingRowTest : public TranslationTest, public ::testing::WithParamInterface<TellingRow> {};

TEST_P(TellingRowTest, ReadsTheSameInEveryLanguage) {
  const auto& row = GetParam();
  const std::pair<TextLocale, const char*> expected[] = {
      {kEnglish, row.en}, {kChinese, row.zhTw}, {kVietnamese, row.vi}, {kIndonesian, row.id}};
  for (const auto& [locale, text] : expected) {
    TranslationMgr::updateLocale(locale);
    // A non-fatal check, so a wrong text in one language does not hide the result of the next. The
    // language code in the message tells which one failed.
    EXPECT_EQ(trKey(row.key), QString::fromUtf8(text)) << locale.languageCode.toStdString();
  }
}

// "release" has a text unlike its key in all four languages, so a lookup that fell through to the
// key would show. "itemsSuffix" has a text in Chinese only and must stay empty elsewhere.
const TellingRow kTellingRows[] = {
    {"Log Out", "Log Out", "退出", "Thoát", "Keluar"},
    {"Recharge", "Recharge", "充值", "Nạp tiền", "Isi ulang"},
    {"Do you want to continue?", "Do you want to continue?", "你是否想要繼續？",
     "Bạn có muốn tiếp tục không?", "Apakah Anda ingin melanjutkan?"},
    {"release", "Free", "釋放", "Phát hành", "Lepaskan"},
    {"itemsSuffix", "", "個", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Fixed, TellingRowTest, ::testing::ValuesIn(kTellingRows),
                         [](const auto& info) { return caseName(info.param.key); });

// An empty text must reach the screen as empty, not be mistaken for a
// missing one (which Qt would replace by the key).
TEST_F(TranslationTest, EmptyTextIsNotShownAsItsKey) {
  // Chinese is left out because its text for this key is "個", not empty.
  for (const auto& locale : {kEnglish, kVietnamese, kIndonesian}) {
    TranslationMgr::updateLocale(locale);
    const auto text = trKey("itemsSuffix");
    EXPECT_TRUE(text.isEmpty()) << locale.languageCode.toStdString();
  }
}

// --- Choosing the table and falling back ------------------------------------

struct LookupRow {
  // Used unchanged as the GoogleTest case name, without caseName, so it may hold only letters,
  // digits and underscores and must be unique among the rows.
  const char* name;
  TextLocale locale;
  const char* table;  // "" when the locale matches no table
  const char* key;
  std::optional<const char*> text;  // none: not found anywhere
};

void PrintTo(const LookupRow& row, std::ostream* out) { *out << row.name; }

// Each case builds its own TextLookup over sampleTables, so neither the installed locale nor the
// fixture's reset matters here.
class TextLookupTest : public ::testing::TestWithParam<LookupRow> {};

// A small set where every step of the fallback gives a different answer and
// two tables share a language code.
QList<TextTable> sampleTables() {
  // The order counts: zh_cn stands before zh_tw, so "zh" alone or with the country "hk" gives
  // "你好", while "zh" with "tw" gives "您好". "farewell" is absent from both Chinese tables, which
  // leads to the English "Goodbye", but present and empty in vi, which must stop the search there.
  return {
      {"en", {{"greeting", "Hello"}, {"farewell", "Goodbye"}}},
      {"zh_cn", {{"greeting", "你好"}}},
      {"zh_tw", {{"greeting", "您好"}}},
      {"vi", {{"greeting", "Xin chào"}, {"farewell", ""}}},
  };
}

TEST_P(TextLookupTest, FindsTheText) {
  const auto& row = GetParam();
  TextLookup lookup(sampleTables());
  lookup.setLocale(row.locale);
  // The table name tells a matched locale from a fallback: for "fr" it is empty although
  // "greeting" still reads the English "Hello".
  EXPECT_EQ(lookup.tableName(), QString::fromUtf8(row.table));
  const auto found = lookup.find(QString::fromUtf8(row.key));
  if (row.text) {
    // Null means not found, empty but not null means found with no text. The comparison below
    // cannot see that difference, since QString counts the two as equal, so the vi row for
    // "farewell" depends on this line.
    EXPECT_FALSE(found.isNull());
    EXPECT_EQ(found, QString::fromUtf8(*row.text));
  } else {
    EXPECT_TRUE(found.isNull()) << found.toStdString();
  }
}

// clang-format off
const LookupRow kLookupRows[] = {
    {"exact_language_and_country", {"zh", "tw"}, "zh_tw", "greeting", "您好"},
    {"missing_key_falls_back_to_english_text", {"zh", "tw"}, "zh_tw", "farewell", "Goodbye"},
    {"key_missing_everywhere_is_not_found", {"zh", "tw"}, "zh_tw", "unknown", std::nullopt},
    {"language_alone_takes_first_table_of_it", {"zh", ""}, "zh_cn", "greeting", "你好"},
    {"unknown_country_takes_first_table_of_language", {"zh", "hk"}, "zh_cn", "greeting", "你好"},
    {"language_without_country_table", {"vi", "vn"}, "vi", "greeting", "Xin chào"},
    {"empty_text_is_found", {"vi", ""}, "vi", "farewell", ""},
    {"unknown_language_reads_english", {"fr", "fr"}, "", "greeting", "Hello"},
    {"unknown_language_missing_key", {"fr", ""}, "", "unknown", std::nullopt},
    {"english", {"en", ""}, "en", "farewell", "Goodbye"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Locales, TextLookupTest, ::testing::ValuesIn(kLookupRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rules over the real tables, through the path every screen uses.
struct LocaleRow {
  const char* name;
  TextLocale locale;
  const char* key;
  const char* text;
};

void PrintTo(const LocaleRow& row, std::ostream* out) { *out << row.name; }

// Unlike TextLookupTest, this goes through the process-wide TranslationMgr and therefore needs the
// fixture's reset to English.
class LocaleSwitchTest : public TranslationTest, public ::testing::WithParamInterface<LocaleRow> {};

TEST_P(LocaleSwitchTest, ShowsTheText) {
  const auto& row = GetParam();
  TranslationMgr::updateLocale(row.locale);
  // The locale is kept as it was asked for, not replaced by the table it led to: after "fr" with
  // "fr" it still reads so, while "release" shows the English "Free".
  EXPECT_EQ(TranslationMgr::currentLocale(), row.locale);
  EXPECT_EQ(trKey(row.key), QString::fromUtf8(row.text));
}

// clang-format off
const LocaleRow kLocaleRows[] = {
    {"chinese_taiwan", {"zh", "tw"}, "release", "釋放"},
    {"chinese_without_country", {"zh", ""}, "release", "釋放"},
    {"chinese_other_country", {"zh", "cn"}, "Recharge", "充值"},
    {"chinese_lacks_start_port", {"zh", "tw"}, "Start Port", "Start Port"},
    {"vietnamese_with_country", {"vi", "vn"}, "Log Out", "Thoát"},
    {"indonesian", {"id", ""}, "Recharge", "Isi ulang"},
    {"unknown_locale_is_english", {"fr", "fr"}, "release", "Free"},
    {"unknown_key_in_english", {"en", ""}, "Not a key of any table", "Not a key of any table"},
    {"unknown_key_in_chinese", {"zh", "tw"}, "Not a key of any table", "Not a key of any table"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSwitchTest, ::testing::ValuesIn(kLocaleRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslationTest, CurrentLocaleIsTheLastSwitch) {
  EXPECT_EQ(TranslationMgr::currentLocale(), kEnglish);
  TranslationMgr::updateLocale(kChinese);
  EXPECT_EQ(TranslationMgr::currentLocale(), kChinese);
  // SetUp has already called install once, so this also pins that a second install switches the
  // locale just as updateLocale does.
  TranslationMgr::install(kVietnamese);
  EXPECT_EQ(TranslationMgr::currentLocale(), kVietnamese);
}

// Qt's own texts have other contexts and stay Qt's.
TEST_F(TranslationTest, AnswersOnlyForTheScreensContext) {
  TranslationMgr::updateLocale(kChinese);
  // The Chinese table does have a text for "Cancel", as the next line shows. Under another context
  // the translator must not answer, and Qt then returns the source text.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  EXPECT_EQ(QCoreApplication::translate(TranslationMgr::kContext, "Cancel"), "取消");
}

// --- Coverage of the tables -------------------------------------------------

TEST_F(TranslationTest, TablesAreTheFourLanguages) {
  QStringList names;
  for (const auto& table : TranslationMgr::keys()) names << table.name;
  // The list comparison includes the order. A further language also needs a column in TellingRow
  // and an entry in the language lists of the tests below.
  EXPECT_EQ(names, QStringList({"en", "zh_tw", "vi", "id"}));
}

TEST_F(TranslationTest, EnglishHoldsEveryLookedUpKeyAndNothingElse) {
  QSet<QString> expected;
  for (const char* key : test::kLookedUpKeys) expected.insert(QString::fromUtf8(key));
  // The web site's address comes from the build settings and is itself a key of the English table,
  // so it is added to the looked-up keys by hand.
  expected.insert(QString::fromUtf8(build::kWebsiteUrl));
  // Counts the distinct looked-up keys plus the address, so it changes with any key added or
  // removed. It stops the test before the comparison if the expected set itself is off.
  ASSERT_EQ(expected.size(), 253);
  const auto& texts = builtinTable("en").texts;
  // Held in a variable because begin() and end() must come from the same list; two calls of
  // texts.keys() would give iterators into two different temporaries.
  const auto keys = texts.keys();
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), expected);
}

TEST_F(TranslationTest, TranslatedTablesHoldEveryKey) {
  for (const char* name : {"zh_tw", "vi", "id"}) {
    const auto& texts = builtinTable(name).texts;
    for (const char* key : test::kLookedUpKeys) {
      const auto k = QString::fromUtf8(key);
      // Traditional Chinese shows this one in English.
      if (QString(name) == "zh_tw" && k == "Start Port") {
        // The absence is asserted, not just tolerated: giving this key a Chinese text fails here
        // and in the chinese_lacks_start_port row, so all of them have to change together.
        EXPECT_FALSE(texts.contains(k));
        continue;
      }
      // Fatal, so the first absent key ends the whole test and later tables are not looked at.
      ASSERT_TRUE(texts.contains(k)) << name << ": " << key;
      // This key is empty in vi and id on purpose. That the Chinese one has a text is checked in
      // EveryKeyGivesTextInEveryLanguage.
      if (k != "itemsSuffix") {
        EXPECT_FALSE(texts.value(k).isEmpty()) << name << ": " << key;
      }
    }
  }
}

TEST_F(TranslationTest, EveryKeyGivesTextInEveryLanguage) {
  for (const auto& locale : {kEnglish, kChinese, kVietnamese, kIndonesian}) {
    TranslationMgr::updateLocale(locale);
    for (const char* key : test::kLookedUpKeys) {
      const auto text = trKey(key);
      // Compared for equality below, so it works both ways: "itemsSuffix" must be empty in
      // English, Vietnamese and Indonesian and must not be in Chinese, and no other key may be
      // empty anywhere.
      const bool mayBeEmpty = QString(key) == "itemsSuffix" && locale != kChinese;
      EXPECT_EQ(text.isEmpty(), mayBeEmpty) << locale.languageCode.toStdString() << ": " << key;
    }
    // The web site's address is shown without its scheme, in every language.
    const auto website = QString::fromUtf8(build::kWebsiteUrl);
    // remove() changes the string it is called on, hence the copy; website itself is still needed
    // as the key.
    EXPECT_EQ(trKey(website), QString(website).remove(QRegularExpression("^https?://")));
  }
}

// A translated text equal to the English one is a number, an example address,
// a parameter token or a word the language shares with English; anything else
// is a row left untranslated.
TEST_F(TranslationTest, TranslationsAreNotCopiesOfTheEnglish) {
  // Matched against the key, from start to end: digits and dots such as "1080", or a lower-case
  // word in brackets with a colon, such as "[abc]:". "Port 1080" would not match.
  const QRegularExpression sameEverywhere(R"(^[0-9.]+$|^\[[a-z]+\]:$)");
  // Keys that may read the same as English, per table. The empty set for zh_tw means that only the
  // pattern above excuses a copy there. A new word that a language really shares with English is
  // entered here.
  const QMap<QString, QSet<QString>> sharedWords = {
      {"zh_tw", {}},
      {"vi", {"itemsSuffix"}},
      {"id", {"itemsSuffix", "Port", "Status", "ISP"}},
  };
  const auto& english = builtinTable("en").texts;
  for (auto it = sharedWords.cbegin(); it != sharedWords.cend(); ++it) {
    const auto& texts = builtinTable(it.key()).texts;
    for (auto row = texts.cbegin(); row != texts.cend(); ++row) {
      // The address is the same in each language, so its equality says nothing about a row left
      // untranslated.
      if (row.key() == QString::fromUtf8(build::kWebsiteUrl)) continue;
      if (row.value() != english.value(row.key())) continue;
      EXPECT_TRUE(sameEverywhere.match(row.key()).hasMatch() || it.value().contains(row.key()))
          << it.key().toStdString() << ": " << row.key().toStdString();
    }
  }
}

// --- Widgets follow a switch --------------------------------------------------

// Counts the language changes it is told about and reads a text at each, as
// a screen retranslating itself would.
class LanguageProbe : public QWidget {
 public:
  using QWidget::QWidget;
  int changes = 0;
  QString logOutText;

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::LanguageChange) {
      ++changes;
      // Read during the event, not afterwards, so the test shows that the new table is already in
      // use when widgets are told.
      logOutText = trKey("Log Out");
    }
    QWidget::changeEvent(event);
  }
};

TEST_F(TranslationTest, SwitchReachesOpenWidgets) {
  QWidget window;
  // The window owns the probe and deletes it. As a child, the probe hears of the change only
  // through its window, the way the parts of a screen do.
  auto* probe = new LanguageProbe(&window);
  window.show();
  // Delivers what the fixture's install and show() may have left in the queue, so that the counter
  // reset on the next line starts from a quiet state.
  QCoreApplication::sendPostedEvents();
  probe->changes = 0;

  TranslationMgr::updateLocale(kChinese);
  // Qt posts the language change to the windows, so without this the probe would not have heard of
  // it yet.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(probe->changes, 1);
  EXPECT_EQ(probe->logOutText, "退出");

  TranslationMgr::updateLocale(kIndonesian);
  QCoreApplication::sendPostedEvents();
  // The counter is not reset between the switches: one for Chinese and one for Indonesian make 2.
  EXPECT_EQ(probe->changes, 2);
  EXPECT_EQ(probe->logOutText, "Keluar");
}

}  // namespace
}  // namespace kiv::ui
