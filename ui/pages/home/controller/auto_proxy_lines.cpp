#include "pages/home/controller/auto_proxy_lines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "model/decimal_text.h"

namespace kiv::ui::auto_proxy {
namespace {

// A location condition: trimmed, any case; "random" asks for none.
QString condition(const std::optional<QString>& value) {
  const QString text = value.value_or(QString()).trimmed().toLower();
  return text == QStringLiteral("random") ? QString() : text;
}

QString folded(const QString& text) { return text.trimmed().toLower(); }

bool hasPort(const TodayListModel& entry) { return entry.port.value_or(0) > 0; }

// A newer line on its port, or a free, took the port away and left these marks.
bool lostItsPort(const TodayListModel& entry) {
  return entry.BindPort && entry.BindPort->isEmpty() && !entry.isBind.value_or(false);
}

}  // namespace

std::optional<quint32> ipToIntSafe(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  quint32 value = 0;
  for (const QString& part : parts) {
    const std::optional<qint64> number = readDecimalInteger(part);
    if (!number || *number < 0 || *number > 255) return std::nullopt;
    value = value * 256 + static_cast<quint32>(*number);
  }
  return value;
}

int answerLineCount(const QByteArray& body) {
  const QJsonDocument json = QJsonDocument::fromJson(body.trimmed());
  if (json.isArray()) return static_cast<int>(json.array().size());
  static const QRegularExpression boundLine(QStringLiteral(R"(^\S*:\d{1,5}$)"));
  int count = 0;
  for (const QString& line : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
    if (boundLine.match(line.trimmed()).hasMatch()) ++count;
  }
  return count;
}

std::optional<QString> extractionFailure(int status, const QByteArray& body) {
  constexpr qsizetype kLongest = 200;
  const QString text = QString::fromUtf8(body).trimmed();
  const QString firstLine = text.section(QLatin1Char('\n'), 0, 0).trimmed().left(kLongest);
  if (status != 200) {
    return firstLine.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : firstLine;
  }
  // A JSON list names the lines bound, none included: nothing failed.
  if (text.isEmpty() || QJsonDocument::fromJson(body.trimmed()).isArray() ||
      answerLineCount(body) > 0) {
    return std::nullopt;
  }
  if (text.contains(QLatin1String("No usable IP was obtained"), Qt::CaseInsensitive)) {
    return std::nullopt;
  }
  return firstLine;
}

bool isRecent(const TodayListModel& entry, qint64 now) {
  const std::optional<qint64> boundAt = readDecimalInteger(entry.bind_time);
  return boundAt && now - *boundAt < kRecentSeconds;
}

LineConditions::LineConditions(const FilterModel& filter)
    : country_(condition(filter.country)),
      state_(condition(filter.state)),
      city_(condition(filter.city)),
      isp_(condition(filter.isp)),
      zip_(condition(filter.zip)),
      startIp_(filter.startIp.value_or(QString()).trimmed()),
      endIp_(filter.endIp.value_or(QString()).trimmed()) {}

bool LineConditions::passes(const TodayListModel& entry) const {
  if (!country_.isEmpty() && folded(entry.country) != country_) return false;
  if (!state_.isEmpty() && !folded(entry.state).contains(state_)) return false;
  if (!city_.isEmpty() && folded(entry.city) != city_) return false;
  if (!isp_.isEmpty() && folded(entry.isp.value_or(QString())) != isp_) return false;
  if (!zip_.isEmpty() && folded(entry.postal) != zip_) return false;
  if (startIp_.isEmpty() && endIp_.isEmpty()) return true;
  const auto low = ipToIntSafe(startIp_.isEmpty() ? QStringLiteral("0.0.0.0") : startIp_);
  const auto high = ipToIntSafe(endIp_.isEmpty() ? QStringLiteral("255.255.255.255") : endIp_);
  const auto value = ipToIntSafe(entry.ip.trimmed());
  if (!low || !high || !value) return true;
  return *low <= *value && *value <= *high;
}

QString LineConditions::describe() const {
  return QStringLiteral(" country=%1 state=%2 city=%3 isp=%4 zip=%5 range=%6-%7")
      .arg(country_, state_, city_, isp_, zip_, startIp_, endIp_);
}

QList<MirrorStep> mirrorSteps(const QList<TodayListModel>& entries, const QList<int>& chosen,
                              int begin, int limit) {
  const int count = std::min(limit, static_cast<int>(chosen.size()));
  QSet<int> reported;
  for (int j = 0; j < count; ++j) {
    const TodayListModel& entry = entries.at(chosen.at(j));
    if (hasPort(entry)) reported.insert(*entry.port);
  }
  QList<MirrorStep> steps;
  for (int j = 0; j < count; ++j) {
    const int index = chosen.at(j);
    const TodayListModel& entry = entries.at(index);
    if (hasPort(entry)) {
      steps.append({index, *entry.port});
    } else if (!lostItsPort(entry) && !reported.contains(begin + j)) {
      steps.append({index, begin + j});
    }
  }
  return steps;
}

}  // namespace kiv::ui::auto_proxy
