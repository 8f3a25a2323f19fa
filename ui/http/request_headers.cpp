/*
 * Builds the headers for a request and decides which targets may see the login. commonHeaders asks
 * mayCarrySession first; when it says no, the stored login is not read, so the session and user
 * name headers drop out in `add` while the others are still built.
 */
#include "http/request_headers.h"

#include <QHostAddress>

#include <optional>

#include "common/macro.h"
#include "utils/clock.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool hasControlCharacter(const QString& value) {
  for (const QChar c : value) {
    // Covers line breaks, which would end the header early.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  }
  return false;
}

void add(HeaderList& headers, const char* name, const std::optional<QString>& value) {
  // The whole header is left out, not just the character; an empty text is still added.
  if (!value || hasControlCharacter(*value)) return;
  headers.append({QByteArray(name), value->toUtf8()});
}

}  // namespace

bool mayCarrySession(const QUrl& target) {
  if (isLoopbackHost(target.host())) return true;
  const QUrl accountApi(accountApiBaseUrl());
  // Port 443 is the default on both sides, so an address with ":443" matches one without a port.
  return target.scheme() == QLatin1String("https") &&
         accountApi.scheme() == QLatin1String("https") &&
         target.host().compare(accountApi.host(), Qt::CaseInsensitive) == 0 &&
         target.port(443) == accountApi.port(443);
}

HeaderList commonHeaders(const QUrl& target, const HeaderSources& sources) {
  std::optional<LoginModel> login;
  if (mayCarrySession(target)) login = sources.storage.getLoginModel();
  std::optional<QString> userName;
  if (login && login->info) userName = login->info->username;
  const auto language = sources.storage.getLanguageModel();
  const QString code = language ? language->languageCode : QString();

  HeaderList headers;
  add(headers, "session-id", login ? login->session_id : std::nullopt);
  add(headers, "platform", QStringLiteral("mac"));
  // A stored "zh" gives language zh_hk and lang zh, "fr" gives en and fr, and no stored language
  // gives en for both.
  add(headers, "language",
      code == QLatin1String("zh") ? QStringLiteral("zh_hk") : QStringLiteral("en"));
  add(headers, "lang", code.isEmpty() ? QStringLiteral("en") : code);
  add(headers, "channel", QStringLiteral("normal"));
  add(headers, "uid", userName);
  add(headers, "username", userName);
  add(headers, "union-id", getUUID(sources.storage, sources.device));
  add(headers, "version", getPackageBuildNum());
  add(headers, "oem", QStringLiteral("kivproxy"));
  add(headers, "timestamp", QString::number(sources.clock.unixSeconds()));
  return headers;
}

}  // namespace kiv::ui
