/*
 * Makes messages with the shared cipher library and undoes them here step by step. Encrypting
 * hands the plain bytes, the key, the slot text and a fresh random text to the library. Decrypting
 * unmasks the random text with the key, then the slot with the random text, then the body with an
 * MD5 of all three, so each step needs the one before it.
 */
#include "utils/crypto_utils.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <optional>
#include <string>

#include "kiv/build_settings.h"
#include "lib/tavrosk/tavrosk.h"
#include "settings/runtime_settings.h"

namespace kiv::ui {
namespace {

constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kDrawnEntries = 35;  // the alphabet's last entry is never drawn
constexpr int kTailLength = 26;    // masked slot and masked random text

QString key() { return QString::fromStdString(settings::cipherKey()); }

std::string bytesOf(const QString& text) { return text.toUtf8().toStdString(); }

// Latin-1 maps each byte to the character of the same number, and the explicit length keeps zero
// bytes that would otherwise end the text.
QString oneCharPerByte(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool isStandardBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Strict standard base64: a multiple of four characters of the standard
// alphabet, with at most two "=" at the very end.
std::optional<std::string> strictBase64Decode(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0x7f) return std::nullopt;
  }
  const std::string ascii = text.toStdString();
  if (ascii.size() % 4 != 0) return std::nullopt;
  std::size_t end = ascii.size();
  int padding = 0;
  while (end > 0 && ascii[end - 1] == '=' && padding < 2) {
    --end;
    ++padding;
  }
  for (std::size_t i = 0; i < end; ++i) {
    if (!isStandardBase64Char(ascii[i])) return std::nullopt;
  }
  // "QQ==" is one group with two padding characters, so 1 * 3 - 2 = 1 byte is expected from it.
  const std::string decoded = tavrosk::Base64DecodePrefix(ascii);
  // Every group was complete and valid, so all of it must have been read.
  if (decoded.size() != (ascii.size() / 4) * 3 - static_cast<std::size_t>(padding)) {
    return std::nullopt;
  }
  return decoded;
}

}  // namespace

QString CryptoUtils::_doEor(const QString& key, const QString& data) {
  // Both texts become UTF-8 first, so a character from U+0080 up counts as two bytes or more and
  // the result can be longer than `data`.
  const std::string keyBytes = bytesOf(key);
  if (keyBytes.empty()) throw std::invalid_argument("XOR with an empty key");
  return oneCharPerByte(tavrosk::XorCyclic(bytesOf(data), keyBytes));
}

QString CryptoUtils::stringTobase64(const QString& text) {
  return QString::fromStdString(tavrosk::Base64Encode(bytesOf(text)));
}

QString CryptoUtils::base64ToString(const QString& text) {
  const QString trimmed = text.trimmed();
  if (auto decoded = strictBase64Decode(trimmed)) return oneCharPerByte(*decoded);
  QString urlSafe = trimmed;
  // Five characters such as "abcde" get three "=", which the strict decoder refuses because it
  // strips at most two, so the text comes back unchanged.
  urlSafe.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
  while (urlSafe.size() % 4 != 0) urlSafe.append(QLatin1Char('='));
  if (auto decoded = strictBase64Decode(urlSafe)) return oneCharPerByte(*decoded);
  return text;
}

bool CryptoUtils::_isProbablyBase64(const QString& text) {
  if (text.isEmpty()) return false;
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  static const QRegularExpression base64Chars(QStringLiteral("^[A-Za-z0-9+/=_-]+$"));
  const QString compact = text.trimmed().remove(whitespace);
  if (compact.isEmpty() || compact.size() % 4 != 0) return false;
  return base64Chars.match(compact).hasMatch();
}

QString CryptoUtils::md5String(const QString& text) {
  return QString::fromStdString(tavrosk::Md5(bytesOf(text)));
}

QString CryptoUtils::_getRandomStr() {
  QString random;
  for (std::size_t i = 0; i < tavrosk::kRandomLength; ++i) {
    // Each draw comes from the system's secure source, independent of the last.
    random.append(QLatin1Char(kRandomAlphabet[QRandomGenerator::system()->bounded(kDrawnEntries)]));
  }
  return random;
}

QString CryptoUtils::tavroskEncrypto(const QString& plain) {
  const std::string message = tavrosk::TkEncodeWith(bytesOf(plain), settings::cipherKey(),
                                                    build::kUiCipherSlot, bytesOf(_getRandomStr()));
  return QString::fromStdString(message);
}

QString CryptoUtils::tavroskDecrypto(const QString& text) {
  if (!_isProbablyBase64(text)) return text;
  const QString decoded = base64ToString(text);
  const auto n = decoded.size();
  // Plain values can get this far: 32 hex digits look like base64 but decode to 24 characters,
  // which is too short.
  if (n < kTailLength) {
    throw CryptoError("the text is too short to be a message: " + std::to_string(n) +
                      " characters");
  }
  // The last 13 characters are the masked random text and the 13 before them the masked slot; the
  // body is whatever comes first, empty when `n` is 26.
  const QString random = _doEor(key(), decoded.right(13));
  const QString slot = _doEor(random, decoded.mid(n - kTailLength, 13));
  const QString messageKey = md5String(slot + random + key());
  // The unmasked body is base64 once more; if it can't be decoded, the unmasked text is returned
  // as it is.
  return base64ToString(_doEor(messageKey, decoded.left(n - kTailLength)));
}

}  // namespace kiv::ui
