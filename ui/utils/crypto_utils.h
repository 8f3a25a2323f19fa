#pragma once

#include <QString>

#include <stdexcept>

namespace kiv::ui {

// A text that looks like base64 but is too short to be a message.
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user interface's side of the shared message cipher. Messages are made
// by the one cipher library (with the build's fixed slot text), so the engine
// and the provider read them; reading is lenient so that plain values and
// slightly mangled messages pass.
//
// Texts handled "one character per byte" hold bytes 0..255 as the characters
// U+0000..U+00FF (Latin-1), as the original texts did.
class CryptoUtils {
 public:
  // The message for the plain text's UTF-8 bytes (standard base64).
  static QString tavroskEncrypto(const QString& plain);
  // The plain text, one character per byte; the text itself when it does not
  // look like base64. Throws CryptoError for a base64-looking text that
  // decodes to fewer than 26 characters (a plain serial, say): callers that
  // may hold plain values catch it.
  static QString tavroskDecrypto(const QString& text);

  // data XOR cyclic key over their UTF-8 bytes, one character per resulting
  // byte. Throws std::invalid_argument for an empty key.
  static QString _doEor(const QString& key, const QString& data);
  // Standard base64 with padding of the text's UTF-8 bytes.
  static QString stringTobase64(const QString& text);
  // The decoded bytes, one character per byte; URL-safe characters and
  // missing padding are accepted; the text as given when it can't be decoded.
  static QString base64ToString(const QString& text);
  static bool _isProbablyBase64(const QString& text);
  // MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
  static QString md5String(const QString& text);
  // 13 characters of "a".."z" and "0".."9", indices 0..34 ("9" is never drawn).
  static QString _getRandomStr();
};

}  // namespace kiv::ui
