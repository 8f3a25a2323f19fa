/*
 * Turns the loosely typed argument map of a start call into a checked struct, or into a reason for
 * refusing it. Two tables pair keys with struct members: the numbers are fetched and parsed first,
 * then the texts are copied as UTF-8, and the checks for empty and zero values come last. The
 * first problem met in that order is the one reported.
 */
#include "host/start_arguments.h"

#include <QVariantMap>

#include <charconv>

namespace kiv::host {
namespace {

// A missing key and a value of another type both give nullopt, so a port sent as a number and not
// as text is refused, not converted.
std::optional<QString> textArgument(const QVariantMap& map, const char* key) {
  const auto it = map.constFind(QLatin1String(key));
  if (it == map.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
  return it->toString();
}

}  // namespace

std::optional<std::int64_t> parseDecimalInt64(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  qsizetype digitsStart = 0;
  if (!bytes.isEmpty() && (bytes[0] == '+' || bytes[0] == '-')) digitsStart = 1;
  // Refuses an empty text and a lone sign, which also makes reading bytes[0] below valid.
  if (digitsStart == bytes.size()) return std::nullopt;
  // Stops "+-5" here: with the plus skipped, from_chars would read the rest as -5.
  for (qsizetype i = digitsStart; i < bytes.size(); ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return std::nullopt;
  }
  // from_chars takes a leading "-" but not a "+".
  const char* first = bytes.constData() + (bytes[0] == '+' ? 1 : 0);
  const char* last = bytes.constData() + bytes.size();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Digits alone can still be too large: 9223372036854775807 is accepted, one more is out of range
  // and refused.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

ParsedStartArguments parseStartArguments(const QVariant& arguments) {
  if (arguments.typeId() != QMetaType::QVariantMap) {
    return {std::nullopt, QStringLiteral("arguments are not a map of texts")};
  }
  const QVariantMap map = arguments.toMap();
  EngineStartArguments parsed;

  struct NumberField {
    const char* key;
    std::int64_t EngineStartArguments::*field;
  };
  static constexpr NumberField kNumbers[] = {
      {"startPort", &EngineStartArguments::startPort},
      {"portNum", &EngineStartArguments::portNum},
      {"apiPort", &EngineStartArguments::apiPort},
      {"effectiveTime", &EngineStartArguments::effectiveTime},
      {"userBalanceIpT", &EngineStartArguments::userBalanceIpT},
      {"udpPort", &EngineStartArguments::udpPort},
  };
  for (const auto& number : kNumbers) {
    const auto text = textArgument(map, number.key);
    if (!text) return {std::nullopt, QStringLiteral("missing text argument %1").arg(number.key)};
    const auto value = parseDecimalInt64(*text);
    if (!value) {
      return {std::nullopt, QStringLiteral("%1 is not a decimal integer").arg(number.key)};
    }
    parsed.*number.field = *value;
  }

  struct TextField {
    const char* key;
    QByteArray EngineStartArguments::*field;
  };
  static constexpr TextField kTexts[] = {
      {"username", &EngineStartArguments::username},
      {"password", &EngineStartArguments::password},
      {"uuid", &EngineStartArguments::uuid},
      {"innerIp", &EngineStartArguments::innerIp},
  };
  for (const auto& text : kTexts) {
    const auto value = textArgument(map, text.key);
    if (!value) return {std::nullopt, QStringLiteral("missing text argument %1").arg(text.key)};
    parsed.*text.field = value->toUtf8();
  }

  if (parsed.username.isEmpty()) return {std::nullopt, QStringLiteral("username is empty")};
  if (parsed.password.isEmpty()) return {std::nullopt, QStringLiteral("password is empty")};
  // Compares with zero alone, so a negative port or one above 65535 gets past these checks.
  if (parsed.startPort == 0) return {std::nullopt, QStringLiteral("startPort is 0")};
  if (parsed.portNum == 0) return {std::nullopt, QStringLiteral("portNum is 0")};
  if (parsed.apiPort == 0) return {std::nullopt, QStringLiteral("apiPort is 0")};
  return {std::move(parsed), {}};
}

}  // namespace kiv::host
