// The line list of the home controller: fetching the provider's exit lines
// with the filter's criteria.
#include <QStringList>

#include "common/effects.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/line_list_query.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/random_source.h"

namespace kiv::ui {
namespace {

// A list shorter than this is taken as the last one there is; see isLineListComplete below.
constexpr int kFullPage = 100;
constexpr char kTag[] = "[MaingetLineListRequest] ";

void debugLine(const QString& text) { debugPrint(QLatin1String(kTag) + text); }

// Decides by code and wording together: only code -1 qualifies, and its message must contain one
// of the four fragments in any letter case. "Rate exceeded" with -1 counts; the same text with
// another code does not.
bool isRateLimited(int code, const QString& message) {
  if (code != -1) return false;
  const QString lower = message.toLower();
  return lower.contains(QLatin1String("rate")) || lower.contains(QLatin1String("limit")) ||
         lower.contains(QString::fromUtf8("频")) || lower.contains(QString::fromUtf8("限"));
}

struct IpRange {
  QString start;
  QString end;
};

// A half-given range covers the given address's whole first octet; a range
// whose ends lie in different first octets is dropped. A given end without a
// readable first octet cannot be completed, so the request goes without a
// range rather than with a malformed one.
IpRange completedRange(const QString& start, const QString& end) {
  const auto startOctet = HomePageController::_extractFirstOctet(start);
  const auto endOctet = HomePageController::_extractFirstOctet(end);
  if (!start.isEmpty() && end.isEmpty()) {
    if (!startOctet) return {};
    return {start, QString::number(*startOctet) + QStringLiteral(".255.255.255")};
  }
  if (start.isEmpty() && !end.isEmpty()) {
    if (!endOctet) return {};
    return {QString::number(*endOctet) + QStringLiteral(".0.0.0"), end};
  }
  // Ends of 10.x and 11.x drop the range. So does one readable and one unreadable end, because an
  // empty optional never equals a filled one. With neither end given, both octets are empty and
  // the blank range passes through.
  if (!start.isEmpty() && startOctet != endOctet) return {};
  return {start, end};
}

}  // namespace

// Criteria the filter does not hold become empty strings, so the query has a value in every field.
LineListQuery lineListQueryFor(const FilterModel& filter, const LoginInfoModel& account, int num) {
  const IpRange range =
      completedRange(filter.startIp.value_or(QString()), filter.endIp.value_or(QString()));
  return LineListQuery{.user = CryptoUtils::tavroskEncrypto(account.username),
                       .pwd = account.pwd,
                       .city = filter.city.value_or(QString()),
                       .country = filter.country.value_or(QString()),
                       .endip = range.end,
                       .isp = filter.isp.value_or(QString()),
                       .num = num,
                       .startip = range.start,
                       .state = filter.state.value_or(QString()),
                       .zip = filter.zip.value_or(QString())};
}

std::optional<int> HomePageController::_extractFirstOctet(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  bool ok = false;
  const int first = parts.front().toInt(&ok);
  if (!ok || first < 0 || first > 255) return std::nullopt;
  return first;
}

void HomePageController::MaingetLineListRequest(
    const FilterModel& filter, bool isLoading,
    std::function<void(const QList<LineModel>&)> successBlock, FailCallback fail, Done done) {
  // Signed out, nothing is requested and the shown list stays. Only done is called, so a caller
  // waiting for the end is still released.
  if (!account->isLogin.value()) {
    if (done) done();
    return;
  }
  // Reset before asking, so after a failure the list does not count as complete.
  isLineListComplete = false;

  const LineListQuery query =
      lineListQueryFor(filter, account->storedAccount(), services_.storage.getEXNum());
  // The log names the criteria only; the query's user and pwd are left out on purpose of the
  // format and should stay out.
  debugLine(QStringLiteral("start country=%1 state=%2 city=%3 isp=%4 zip=%5 startip=%6 endip=%7 "
                           "num=%8 isLoading=%9")
                .arg(query.country, query.state, query.city, query.isp, query.zip, query.startip,
                     query.endip)
                .arg(query.num)
                .arg(isLoading ? QStringLiteral("true") : QStringLiteral("false")));

  request->SgetLineListRequest(
      query, whileAlive([this, fail](int code, const QString& message) {
        debugLine(QStringLiteral("fail code=%1 msg=%2").arg(code).arg(message));
        // The caller hears of every failure first, including a timeout or rate limit that is about
        // to be repeated.
        if (fail) fail(code, message);
        if (code == NetError::kTimeout) {
          debugLine(QStringLiteral("time-out, asking again"));
          // The repeat uses the filter as it stands now, not the one first asked with, and carries
          // none of the caller's callbacks.
          MaingetLineListRequest(proxyListFilter.value(), true);
          return;
        }
        if (NetError::isTransport(code)) {
          // No list came (the provider is down, the connection broke, the
          // answer can't be read): that says nothing about the lines, and
          // the shown list stays.
          services_.effects.showError(message);
          return;
        }
        if (isRateLimited(code, message)) {
          debugLine(QStringLiteral("rate limited, asking again in 2 s"));
          // With this as the timer's context, Qt drops the pending repeat if the controller is
          // destroyed first. The filter is read when the timer fires, so edits made during the
          // wait count.
          QTimer::singleShot(services_.delays.rateLimitRetryMs, this,
                             [this] { MaingetLineListRequest(proxyListFilter.value(), true); });
          return;
        }
        debugLine(QStringLiteral("not repeated; the list is emptied"));
        // What remains is treated as an answer without matching lines, so the old list must not
        // stay on show.
        lineList = QList<LineModel>();
        services_.effects.showInfo(trKey("No matching IP found"));
      }),
      isLoading, whileAlive([this, successBlock](const QList<LineModel>& received) {
        QList<LineModel> lines = received;
        // Each line's ping is overwritten with drawnPing's value before the list is published, so
        // the views never see a line without it.
        for (LineModel& line : lines) line.ping = drawnPing(services_.random);
        // 37 lines mark the list complete; 100 leave the flag false, as more may follow.
        if (lines.size() < kFullPage) isLineListComplete = true;
        debugLine(QStringLiteral("success received=%1 complete=%2")
                      .arg(lines.size())
                      .arg(isLineListComplete.value() ? QStringLiteral("true")
                                                      : QStringLiteral("false")));
        lineList = lines;
        // The new list comes in the provider's order.
        proxyListSortViewModel->clearSort();
        debugLine(QStringLiteral("list length=%1").arg(lineList.value().size()));
        // Called last, so the caller finds the new list in place and the sort already cleared.
        if (successBlock) successBlock(lines);
      }),
      whileAlive([done](const QList<LineModel>&) {
        if (done) done();
      }));
}

}  // namespace kiv::ui
