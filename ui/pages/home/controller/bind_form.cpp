/*
 * Turns a line, a today entry or a favourite into the fields of a binding request. fieldsOf first
 * flattens the source into one common record, and buildBindForm then writes that record twice: as
 * the JSON for the engine and as typed copies that the caller reads when it records the binding.
 * The text helpers share no state and fall back to their input, or to "random", instead of
 * failing.
 */
#include "pages/home/controller/bind_form.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

#include "utils/crypto_utils.h"

namespace kiv::ui {
namespace {

struct RecordFields {
  QString sn, server, ip, country, state, city, postal;
  std::optional<QString> region;
  QString operatorName, poolTag;
};

RecordFields fieldsOf(const BindSource& source) {
  // A line's server is copied as it stands. The two stored kinds below are brought to plain text
  // first, so that an address saved enciphered is not enciphered twice.
  if (const auto& l = source.line) {
    return {l->sn,
            l->server,
            l->ip,
            l->country,
            l->state,
            l->city,
            l->postal.value_or(QString()),
            l->server_region,
            l->operatorName.value_or(QString()),
            l->poolTag.value_or(QString())};
  }
  // A stored entry keeps its server in whatever form it was saved; the engine
  // wants it enciphered.
  if (const auto& t = source.today) {
    return {t->sn,
            CryptoUtils::tavroskEncrypto(_normalizeServerPlain(t->server)),
            t->ip,
            t->country,
            t->state,
            t->city,
            t->postal,
            t->server_region,
            t->operatorName.value_or(QString()),
            t->poolTag.value_or(QString())};
  }
  if (const auto& f = source.favorite) {
    return {f->sn,
            CryptoUtils::tavroskEncrypto(_normalizeServerPlain(f->server)),
            f->ip,
            f->country,
            f->state,
            f->city,
            f->postal,
            f->server_region,
            f->operatorName.value_or(QString()),
            f->poolTag.value_or(QString())};
  }
  // With no source the strings stay empty, which MiansetPortSession uses to pass over a stored
  // row.
  return {};
}

bool hasRecord(const BindSource& source) { return source.line || source.today || source.favorite; }

}  // namespace

QString safeValue(const QString& text) {
  return text.trimmed().isEmpty() ? QStringLiteral("random") : text;
}

bool _isHostOrIp(const QString& text) {
  if (text.isEmpty()) return false;
  static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
  static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9\\-\\.]+$"));
  if (ipv4.match(text).hasMatch()) return true;
  return host.match(text).hasMatch() && text.contains(QLatin1Char('.'));
}

QString _normalizeServerPlain(const QString& text) {
  QString deciphered;
  // A failure leaves `deciphered` empty, which _isHostOrIp refuses, so control moves on to base64.
  try {
    deciphered = CryptoUtils::tavroskDecrypto(text);
  } catch (const CryptoError&) {
  }
  if (_isHostOrIp(deciphered)) return deciphered;

  QString decoded;
  const auto bytes =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString candidate = utf8.decode(*bytes);
    if (!utf8.hasError()) decoded = candidate;
  }
  if (_isHostOrIp(decoded)) return decoded;
  return text;
}

QString decipheredOrSelf(const QString& text) {
  try {
    return CryptoUtils::tavroskDecrypto(text);
  } catch (const CryptoError&) {
    return text;
  }
}

BindForm buildBindForm(const BindSource& source, const QString& port, const QString& userName,
                       const QString& uuid, bool ipBilling) {
  const RecordFields r = fieldsOf(source);
  QString area = QStringLiteral("random-random-random");
  if (hasRecord(source)) {
    // The order is country, city, state. Country "US", city "New York" and an empty state give
    // "US-New York-random", and the removal of blanks below makes it "US-NewYork-random".
    area = safeValue(r.country) + QLatin1Char('-') + safeValue(r.city) + QLatin1Char('-') +
           safeValue(r.state);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    area.remove(blanks);
  }
  // The session id hashes the deciphered serial followed by `uuid`; port and user name play no
  // part in it.
  BindForm form{.fields = Json::object(),
                .sn = r.sn,
                .server = r.server,
                .clientIp = r.ip,
                .city = r.city,
                .country = r.country,
                .state = r.state,
                .postal = r.postal,
                .sessionId = CryptoUtils::md5String(decipheredOrSelf(r.sn) + uuid)};
  form.fields["user_session"] = CryptoUtils::tavroskEncrypto(userName).toStdString();
  form.fields["area"] = area.toStdString();
  form.fields["sn"] = r.sn.toStdString();
  form.fields["server"] = r.server.toStdString();
  form.fields["client_ip"] = r.ip.toStdString();
  form.fields["port"] = port.toStdString();
  form.fields["session_id"] = form.sessionId.toStdString();
  // "0" stands in only for an absent region; one that is present but empty goes out empty.
  form.fields["region"] = r.region ? r.region->toStdString() : std::string("0");
  form.fields["check_type"] = ipBilling ? 0 : 1;
  form.fields["operator"] = r.operatorName.toStdString();
  form.fields["pool_tag"] = r.poolTag.isEmpty() ? "1" : r.poolTag.toStdString();
  return form;
}

}  // namespace kiv::ui
