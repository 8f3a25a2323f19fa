/*
 * Pins the message format of the cipher and the behaviour of its building blocks: random text,
 * slot time, Base64 and MD5. Fixed vectors pass slot and random text in, which makes the output
 * reproducible; the other tests let TkEncode choose them and check round trips, lengths and
 * failures. Decoding needs the key alone, because what varies travels within the message.
 */
#include "lib/tavrosk/tavrosk.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace kiv::tavrosk;

constexpr const char* kKey = "kivproxy.shop";

// Vectors computed independently of this implementation (Python's base64 and
// hashlib) for the slot 1700000000000 and the random text abcdefghijklm.
struct FixedVector {
  const char* name;
  std::string plain;
  const char* message;
};

class FixedVectors : public ::testing::TestWithParam<FixedVector> {};

// Checks both directions apart: a mistake made alike in encoder and decoder would survive a round
// trip but not the comparison with the fixed message.
TEST_P(FixedVectors, EncodeMatchesAndDecodesBack) {
  const auto& v = GetParam();
  EXPECT_EQ(TkEncodeWith(v.plain, kKey, "1700000000000", "abcdefghijklm"), v.message);
  EXPECT_EQ(TkDecode(v.message, kKey), v.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Tavrosk, FixedVectors,
    ::testing::Values(
        FixedVector{"empty", "", "UFVTVFVWV1hZWltcXQoLFRQXCR8RRxkDAx0="},
        FixedVector{"one_byte", "a", "aWIKWFBVU1RVVldYWVpbXF0KCxUUFwkfEUcZAwMd"},
        FixedVector{"words", "hello world", "UXRhFlt/XlNUU1hJWyZgX1BVU1RVVldYWVpbXF0KCxUUFwkfEUcZAwMd"},
        FixedVector{"serial", "S1-serial-0001",
                    "ZUlyEVoKME1RNidDdTVwFXUnIAlQVVNUVVZXWFlaW1xdCgsVFBcJHxFHGQMDHQ=="},
        FixedVector{"utf8", "\xe4\xb8\xad\xe6\x96\x87",
                    "BX9eEQxIB3xQVVNUVVZXWFlaW1xdCgsVFBcJHxFHGQMDHQ=="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tavrosk, EncipheringTwiceGivesDifferentMessagesThatBothDecipher) {
  const std::string a = TkEncode("user@example.com", kKey);
  const std::string b = TkEncode("user@example.com", kKey);
  EXPECT_NE(a, b);
  EXPECT_EQ(TkDecode(a, kKey), "user@example.com");
  EXPECT_EQ(TkDecode(b, kKey), "user@example.com");
}

TEST(Tavrosk, MessageLengthFollowsThePlainTextLength) {
  // 4 * ceil((4 * ceil(n / 3) + 26) / 3)
  EXPECT_EQ(TkEncode("", kKey).size(), 36u);
  // Three bytes become 4 Base64 characters, plus 26 makes 30, hence 40. Ten bytes give 16 + 26 =
  // 42, hence 56.
  EXPECT_EQ(TkEncode("abc", kKey).size(), 40u);
  EXPECT_EQ(TkEncode("0123456789", kKey).size(), 56u);
}

// Form decoding turns a plus sign into a blank, so a message sent without escaping arrives like
// this.
TEST(Tavrosk, BlanksStandForPlusSigns) {
  std::string message;
  // Find a message that holds a "+" (about half of them do).
  for (int i = 0; i < 200 && message.find('+') == std::string::npos; ++i) {
    message = TkEncode("plus sign test " + std::to_string(i), kKey);
  }
  // Without a plus sign the comparison below would hold trivially.
  ASSERT_NE(message.find('+'), std::string::npos);
  const std::string plain = TkDecode(message, kKey);
  std::string blanks = message;
  for (char& c : blanks) {
    if (c == '+') c = ' ';
  }
  EXPECT_EQ(TkDecode(blanks, kKey), plain);
}

TEST(Tavrosk, UnreadableMessagesGiveTheEmptyText) {
  struct Case {
    const char* name;
    std::string message;
  };
  // The 26 bytes are valid Base64 but only as long as an enciphered empty text; S100 is valid
  // Base64 too, for just three bytes.
  const Case cases[] = {
      {"empty", ""},
      {"not base64", "this is not a message"},
      {"26 bytes", Base64Encode(std::string(26, 'x'))},
      {"plain serial", "S100"},
      {"dotted address", "10.1.2.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(TkDecode(c.message, kKey), "") << c.name;
}

TEST(Tavrosk, AChangedPayloadChangesOrEmptiesTheTextWithoutFailing) {
  const std::string message = TkEncodeWith("secret-server", kKey, "1700000000000", "abcdefghijklm");
  std::string changed = message;
  // Picks a letter that surely differs and stays in the Base64 alphabet, so the payload changes
  // and not the framing.
  changed[2] = changed[2] == 'A' ? 'B' : 'A';
  EXPECT_NE(TkDecode(changed, kKey), "secret-server");
  // What a wrong key yields is left open, but it must be the same each time.
  EXPECT_EQ(TkDecode(message, "another.key12"), TkDecode(message, "another.key12"));
  EXPECT_NE(TkDecode(message, "another.key12"), "secret-server");
}

TEST(Tavrosk, Md5IsTheStandardDigestInEitherCase) {
  EXPECT_EQ(Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5("abc", true), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Tavrosk, RandomTextsUseTheirAlphabetAndNeverItsLastEntry) {
  std::set<char> seen;
  // 26000 draws over 62 entries are about 419 for each, so a missing character means a changed
  // alphabet and not bad luck.
  for (int i = 0; i < 2000; ++i) {
    for (char c : RandStr("r", 13)) seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 61u);  // 62 drawable entries, "Z" twice
  EXPECT_EQ(seen.count('9'), 0u) << "the last entry is drawn";
  // This kind draws digits, again without the last one, 9.
  for (char c : RandStr("ab", 200)) EXPECT_TRUE(c >= '0' && c <= '8') << c;
  EXPECT_EQ(RandStr("r", 0), "");
  EXPECT_EQ(RandStr("r", -3), "");
  EXPECT_EQ(RandStr("y", 40).size(), 40u);
}

TEST(Tavrosk, SlotTextIsTheClockInMillisecondsPlusTwoMinutes) {
  const std::string slot = GetTime("13");
  ASSERT_EQ(slot.size(), 13u);
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const long long value = std::stoll(slot);
  // Two minutes are 120000 ms; one second either way allows for the time between the two clock
  // readings.
  EXPECT_GE(value, now + 119000);
  EXPECT_LE(value, now + 121000);
}

TEST(Tavrosk, Base64DecodingKeepsCompleteGroupsBeforeTheFirstInvalidCharacter) {
  EXPECT_EQ(Base64DecodePrefix("YWJj"), "abc");
  // Line breaks are skipped, while another foreign character ends the decoding, even if valid
  // groups follow.
  EXPECT_EQ(Base64DecodePrefix("YWJj\r\nZGVm"), "abcdef");
  EXPECT_EQ(Base64DecodePrefix("YWJj!ZGVm"), "abc");
  EXPECT_EQ(Base64DecodePrefix("YWJjZA=="), "abcd");
  EXPECT_EQ(Base64DecodePrefix("YWJjZA"), "abc");  // padding required
  // Padding ends the text as well: the second group is not read.
  EXPECT_EQ(Base64DecodePrefix("YQ==YQ=="), "a");
}

TEST(Tavrosk, MtRandStaysInItsRange) {
  for (int i = 0; i < 1000; ++i) {
    // The upper bound is excluded: the results are 5, 6 or 7.
    const auto v = MtRand(5, 8);
    EXPECT_GE(v, 5);
    EXPECT_LT(v, 8);
  }
}

}  // namespace
