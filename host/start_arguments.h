#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace kiv::host {

// The ten values of "start", checked and ready for the engine. Texts are
// UTF-8 bytes; the engine measures them in bytes, not characters.
struct EngineStartArguments {
  QByteArray username;
  QByteArray password;
  QByteArray uuid;
  QByteArray innerIp;
  std::int64_t startPort = 0;
  std::int64_t portNum = 0;
  std::int64_t apiPort = 0;
  std::int64_t effectiveTime = 0;
  std::int64_t userBalanceIpT = 0;
  std::int64_t udpPort = 0;
};

// Either the checked arguments or why they were refused. The reason names the
// key only: the map holds the account password, so values are never echoed.
struct ParsedStartArguments {
  std::optional<EngineStartArguments> arguments;
  QString error;
};

// Checks "start"'s argument map before the engine sees it. The engine ends
// the whole process on an empty user name or password or a zero start port,
// port count or API port, so those are refused here too.
ParsedStartArguments parseStartArguments(const QVariant& arguments);

// A signed decimal integer: an optional "+" or "-", then ASCII digits only,
// no blanks, within the signed 64-bit range.
std::optional<std::int64_t> parseDecimalInt64(const QString& text);

}  // namespace kiv::host
