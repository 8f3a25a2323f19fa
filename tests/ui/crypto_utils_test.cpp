// The user interface's side of the message cipher against the engine's
// library: messages read both ways, lenient reading, pass-through of plain
// values, the fixed slot and the random alphabet.
#include <gtest/gtest.h>

#include <QSet>

#include <string>

#include "kiv/build_settings.h"
#include "lib/tavrosk/tavrosk.h"
#include "settings/runtime_settings.h"
#include "utils/crypto_utils.h"

namespace kiv::ui {
namespace {

// Runs CryptoUtils and the engine's tavrosk functions on the same texts with one shared key and
// compares the results. The table of plain texts goes through three directions: written here and
// read by the engine, the reverse, and both ends here. Other tests take a message apart or build
// one by hand from the engine's own pieces, which shows its layout: a masked payload, then 13
// bytes of masked slot, then 13 bytes of masked random text, all in base64. The remaining tests
// check the helpers and the texts that are not messages.
const std::string& key() { return settings::cipherKey(); }

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The plain text's bytes, one character per byte, as tavroskDecrypto gives them.
QString asBytes(const std::string& bytes) {
  // The explicit size keeps zero bytes, and Latin-1 maps each byte to one character, so "é"
  // becomes two.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct PlainCase {
  const char* name;
  QString plain;
};

class PlainTexts : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTexts, EngineReadsTheUserInterfacesMessage) {
  const QString message = CryptoUtils::tavroskEncrypto(GetParam().plain);
  EXPECT_EQ(tavrosk::TkDecode(utf8(message), key()), utf8(GetParam().plain));
}

TEST_P(PlainTexts, UserInterfaceReadsTheEnginesMessage) {
  const std::string message = tavrosk::TkEncode(utf8(GetParam().plain), key());
  EXPECT_EQ(CryptoUtils::tavroskDecrypto(QString::fromStdString(message)),
            asBytes(utf8(GetParam().plain)));
}

// Even a round trip within CryptoUtils gives bytes: the "ü" of the non-ASCII case returns as two
// characters, so comparing with the plain text itself would fail.
TEST_P(PlainTexts, UserInterfaceReadsItsOwnMessage) {
  const QString message = CryptoUtils::tavroskEncrypto(GetParam().plain);
  EXPECT_EQ(CryptoUtils::tavroskDecrypto(message), asBytes(utf8(GetParam().plain)));
}

// The case names become test names, which allow no blanks. The long text is 400 bytes in base64,
// so the 32-character message key has to repeat more than twelve times.
INSTANTIATE_TEST_SUITE_P(Cipher, PlainTexts,
                         ::testing::Values(PlainCase{"empty", ""}, PlainCase{"one_byte", "a"},
                                           PlainCase{"user_name", "alice@example.com"},
                                           PlainCase{"base64_characters", "x+y/z==="},
                                           PlainCase{"ten_bytes", "0123456789"},
                                           PlainCase{"long", QString(300, QLatin1Char('q'))},
                                           PlainCase{"non_ascii",
                                                     QString::fromUtf8("Zürich 東京 ✓")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CryptoUtils, MessageLengthFollowsThePlainLength) {
  struct Case {
    const char* name;
    QString plain;
    qsizetype length;
  };
  // The plain text is turned into base64 before it is masked, then 26 bytes follow and the whole
  // is encoded again. Empty: 26 bytes give 36 characters. "a" and "abc" both become 4 bytes, so 30
  // give 40. Ten bytes become 16, so 42 give 56.
  const Case cases[] = {{"empty", "", 36},
                        {"one byte", "a", 40},
                        {"three bytes", "abc", 40},
                        {"ten bytes", "0123456789", 56}};
  for (const auto& c : cases) {
    EXPECT_EQ(CryptoUtils::tavroskEncrypto(c.plain).size(), c.length) << c.name;
  }
}

TEST(CryptoUtils, TwoMessagesOfOneTextDiffer) {
  // Each message draws a new random text, which goes into the message key and masks the slot, so
  // equal plain texts still give different messages.
  EXPECT_NE(CryptoUtils::tavroskEncrypto("alice"), CryptoUtils::tavroskEncrypto("alice"));
}

TEST(CryptoUtils, MessagesCarryTheFixedSlotAndARandomTextOfTheAlphabet) {
  const std::string decoded =
      tavrosk::Base64DecodePrefix(utf8(CryptoUtils::tavroskEncrypto("alice")));
  // The tail is 13 + 13 bytes; with fewer, the unsigned subtractions below would wrap around.
  ASSERT_GE(decoded.size(), 26u);
  // The random text must be unmasked first, with the key, because it is in turn the mask of the
  // slot in front of it.
  const std::string random = tavrosk::XorCyclic(decoded.substr(decoded.size() - 13), key());
  const std::string slot = tavrosk::XorCyclic(decoded.substr(decoded.size() - 26, 13), random);
  EXPECT_EQ(slot, build::kUiCipherSlot);
  for (const char c : random) {
    EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '8')) << random;
  }
}

TEST(CryptoUtils, RandomTextNeverDrawsTheLastEntry) {
  QSet<QChar> seen;
  // 2000 texts of 13 characters make 26000 draws from 35 entries, the letters and 0 to 8, so
  // missing one by chance is practically impossible.
  for (int i = 0; i < 2000; ++i) {
    const QString random = CryptoUtils::_getRandomStr();
    ASSERT_EQ(random.size(), 13);
    for (const QChar c : random) seen.insert(c);
  }
  EXPECT_FALSE(seen.contains(QLatin1Char('9')));
  EXPECT_EQ(seen.size(), 35) << "every other entry of the alphabet is drawn";
}

// An engine message whose base64 contains "+" or "/", so the URL-safe form differs.
std::string messageWithSpecialCharacters(const std::string& plain) {
  // Each encoding differs, so it is repeated until one has "+" or "/". For "serial-42" the padding
  // is certain: 9 bytes become 12, plus 26 is 38, which encodes to 52 characters ending in one
  // "=". After 500 failures any message is returned, and the URL-safe form may then equal the
  // standard one.
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::string message = tavrosk::TkEncode(plain, key());
    if (message.find_first_of("+/") != std::string::npos && message.back() == '=') return message;
  }
  return tavrosk::TkEncode(plain, key());
}

TEST(CryptoUtils, LenientFormsOfAMessageAreRead) {
  const std::string message = messageWithSpecialCharacters("serial-42");
  std::string urlSafe = message;
  for (char& c : urlSafe) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  // Drops the one "=", which leaves 51 characters.
  std::string unpadded = message;
  while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();

  const struct {
    const char* name;
    std::string text;
    QString expected;
  } cases[] = {
      {"standard", message, "serial-42"},
      {"URL-safe characters", urlSafe, "serial-42"},
      {"surrounded by blanks", "  " + message + "\n", "serial-42"},
      // A length that is no multiple of four does not look like base64, so a
      // message cut short of its padding passes through like a plain value.
      {"without padding", unpadded, QString::fromStdString(unpadded)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CryptoUtils::tavroskDecrypto(QString::fromStdString(c.text)), c.expected) << c.name;
  }
}

TEST(CryptoUtils, PlainValuesPassThrough) {
  const char* const plains[] = {"192.168.1.20", "gw.example.com", "",
                                "hello world",  "SN-1234567",     "a.b.c.d"};
  for (const char* plain : plains) {
    EXPECT_EQ(CryptoUtils::tavroskDecrypto(plain), QString(plain)) << plain;
  }
}

TEST(CryptoUtils, ShortBase64LookingTextIsAnError) {
  // These look like base64, so they are taken for messages, but they decode to 3, 6, 4 and 12
  // bytes, less than the 26 of the tail. A plain serial such as "SN123456" therefore throws
  // instead of passing through.
  const char* const texts[] = {"abcd", "SN123456", "QUJDRA==", "0000000000000000"};
  for (const char* text : texts) {
    EXPECT_THROW(CryptoUtils::tavroskDecrypto(text), CryptoError) << text;
  }
}

TEST(CryptoUtils, UnmaskedPayloadThatIsNotBase64ComesBackAsItIs) {
  // A message built by hand whose payload unmasks to "!!!!" (not base64).
  const std::string slot = "1234567890123";
  const std::string random = "abcdefghijklm";
  // The payload's mask is the digest of slot, random text and shared key in this order; another
  // order would unmask to something else.
  const std::string messageKey = tavrosk::Md5(slot + random + key());
  const std::string payload = tavrosk::XorCyclic("!!!!", messageKey);
  // 4 + 13 + 13 bytes encode to 40 characters, so the text passes as a message and the odd payload
  // is reached.
  const std::string message = tavrosk::Base64Encode(payload + tavrosk::XorCyclic(slot, random) +
                                                    tavrosk::XorCyclic(random, key()));
  EXPECT_EQ(CryptoUtils::tavroskDecrypto(QString::fromStdString(message)), "!!!!");
  EXPECT_EQ(tavrosk::TkDecode(message, key()), "") << "the engine reads it as nothing";
}

TEST(CryptoUtils, Md5MatchesTheEngine) {
  // Without a digest a case is compared with the engine alone. The one with "é" shows that both
  // sides hash the UTF-8 bytes.
  const struct {
    QString text;
    const char* digest;
  } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
               {"abc", "900150983cd24fb0d6963f7d28e17f72"},
               {QString::fromUtf8("SN-1dévice"), nullptr}};
  for (const auto& c : cases) {
    const QString digest = CryptoUtils::md5String(c.text);
    EXPECT_EQ(digest, QString::fromStdString(tavrosk::Md5(utf8(c.text))));
    if (c.digest != nullptr) {
      EXPECT_EQ(digest, c.digest);
    }
  }
}

TEST(CryptoUtils, XorIsCyclicOverUtf8Bytes) {
  EXPECT_EQ(CryptoUtils::_doEor("k", ""), "");
  // The key comes first, then the data. The single key byte 1 is used for all three characters:
  // 0x61 becomes 0x60, 0x62 becomes 0x63 and 0x63 becomes 0x62.
  EXPECT_EQ(CryptoUtils::_doEor(QString(QChar(0x01)), "abc"), "`cb");
  EXPECT_EQ(CryptoUtils::_doEor("ab", "ab"), QString(2, QChar(0)));
  // "é" is two bytes; each becomes one character.
  EXPECT_EQ(CryptoUtils::_doEor(QString(QChar(0)), QString::fromUtf8("é")).size(), 2);
  // An empty key can't be repeated over the data and is refused, while empty data with a key
  // simply gives an empty text.
  EXPECT_THROW(CryptoUtils::_doEor("", "data"), std::invalid_argument);
}

TEST(CryptoUtils, Base64ReadingIsLenientAndGivesBytes) {
  // Text that can't be decoded returns as it was passed, outer blanks included, although blanks
  // are ignored when decoding. "-_8=" is read like "+/8=" and gives the bytes fb and ff.
  const struct {
    const char* name;
    QString text;
    QString expected;
  } cases[] = {
      {"padded", "YQ==", "a"},
      {"unpadded", "YQ", "a"},
      {"trimmed", "  YWJj \n", "abc"},
      {"url-safe", "-_8=", QString::fromLatin1("\xfb\xff", 2)},
      {"not base64", "@@@@", "@@@@"},
      {"not base64 kept untrimmed", " #x ", " #x "},
      {"utf-8 bytes one per character", "w6k=", QString::fromLatin1("\xc3\xa9", 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CryptoUtils::base64ToString(c.text), c.expected) << c.name;
  }
  // Encoding takes the UTF-8 bytes, so reading "w6k=" back gives two characters and not "é" again.
  EXPECT_EQ(CryptoUtils::stringTobase64(QString::fromUtf8("é")), "w6k=");
}

TEST(CryptoUtils, ProbablyBase64) {
  // Blanks are left out before the length is judged: "ab cd" counts four characters and passes,
  // four blanks count none and fail. "ab.d" has the right length but a character outside both
  // alphabets.
  const struct {
    const char* text;
    bool expected;
  } cases[] = {{"", false},        {"    ", false},   {"abcd", true},  {"ab cd", true},
               {"abc", false},     {"a-b_", true},    {"ab.d", false}, {"YQ==", true},
               {"1.2.3.4", false}, {" YWJj\n", true}, {"ab+/", true},  {"ab!d", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CryptoUtils::_isProbablyBase64(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kiv::ui
