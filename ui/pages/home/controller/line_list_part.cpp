// The line list: fetching the provider's exit lines with the filter's
// criteria, sorting them and choosing how many to ask for.
#include "pages/home/controller/line_list_part.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/line_list_query.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/random_source.h"

namespace kiv::ui {
namespace {

// Compared with the rows kept after the cut in onLines, not with the rows received.
constexpr int kFullPage = 100;
constexpr char kTag[] = "[MaingetLineListRequest] ";

void debugLine(const QString& text) { debugPrint(QLatin1String(kTag) + text); }

// Code -1 alone does not tell a rate limit from another refusal, so the message text decides. It
// is lowercased first, so "Rate Limit" matches too.
bool isRateLimited(int code, const QString& message) {
  if (code != -1) return false;
  const QString lower = message.toLower();
  return lower.contains(QLatin1String("rate")) || lower.contains(QLatin1String("limit")) ||
         lower.contains(QString::fromUtf8("频")) || lower.contains(QString::fromUtf8("限"));
}

}  // namespace

LineListPart::LineListPart(Services& services, const AccountPart& account, LineListHooks hooks,
                           QObject* parent)
    : QObject(parent), services_(services), account_(account), hooks_(std::move(hooks)) {}

void LineListPart::reload(bool isLoading) {
  MaingetLineListRequest(proxyListFilter_.value(), isLoading);
}

std::optional<int> LineListPart::_extractFirstOctet(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  bool ok = false;
  const int first = parts.front().toInt(&ok);
  if (!ok || first < 0 || first > 255) return std::nullopt;
  return first;
}

void LineListPart::MaingetLineListRequest(const FilterModel& filter, bool isLoading,
                                          std::function<void(const QList<LineModel>&)> successBlock,
                                          FailCallback fail, Done done) {
  // Signed out, no request is sent and neither successBlock nor fail runs; done still does, so a
  // caller waiting on it is released.
  if (!account_.isLogin().value()) {
    if (done) done();
    return;
  }
  // Cleared before the request, because onLines only ever sets it to true. After a refusal it
  // therefore stays false.
  isLineListComplete_ = false;

  const LineListQuery query =
      lineListQueryFor(filter, account_.storedAccount(), services_.storage.getEXNum());
  debugLine(QStringLiteral("start country=%1 state=%2 city=%3 isp=%4 zip=%5 startip=%6 endip=%7 "
                           "num=%8 isLoading=%9")
                .arg(query.country, query.state, query.city, query.isp, query.zip, query.startip,
                     query.endip)
                .arg(query.num)
                .arg(isLoading ? QStringLiteral("true") : QStringLiteral("false")));

  services_.repository.SgetLineListRequest(
      query, whileAlive([this, fail](int code, const QString& message) {
        debugLine(QStringLiteral("fail code=%1 msg=%2").arg(code).arg(message));
        // The caller's fail runs before onRefused, so it still finds the old list, and it runs
        // even when the request is about to be repeated.
        if (fail) fail(code, message);
        onRefused(code, message);
      }),
      isLoading,
      whileAlive([this, successBlock, asked = query.num](const QList<LineModel>& received) {
        // The count is captured with the request, so choosing another count while the answer is on
        // its way does not change how this one is cut. onLines goes first, so successBlock finds
        // the list already replaced.
        const QList<LineModel> lines = onLines(received, asked);
        if (successBlock) successBlock(lines);
      }),
      whileAlive([done](const QList<LineModel>&) {
        if (done) done();
      }));
}

void LineListPart::onRefused(int code, const QString& message) {
  // Tested before isTransport, so a time-out is repeated however that function classes it.
  if (code == NetError::kTimeout) {
    debugLine(QStringLiteral("time-out, asking again"));
    reload(true);
    return;
  }
  if (NetError::isTransport(code)) {
    // No list came (the provider is down, the connection broke, the answer
    // can't be read): that says nothing about the lines, and the shown list
    // stays.
    services_.effects.showError(message);
    return;
  }
  if (isRateLimited(code, message)) {
    debugLine(QStringLiteral("rate limited, asking again in 2 s"));
    // With this part as the timer's context, Qt drops the call if the part is destroyed during the
    // wait. The reload checks the sign-in again, so signing out in the meantime ends the repeats.
    QTimer::singleShot(services_.delays.rateLimitRetryMs, this, [this] { reload(true); });
    return;
  }
  debugLine(QStringLiteral("not repeated; the list is emptied"));
  lineList_ = QList<LineModel>();
  services_.effects.showInfo(trKey("No matching IP found"));
}

// With 100 asked and 250 received, the first 100 are kept and 150 are logged as left out. A
// negative count is raised to 0 because QList::mid takes a length of -1 as everything to the end.
QList<LineModel> LineListPart::onLines(const QList<LineModel>& received, int asked) {
  // A provider that sends more than was asked for gets no more rows shown:
  // the list, its sorting and its table stay as large as the count chosen.
  QList<LineModel> lines = received.mid(0, std::max(asked, 0));
  if (lines.size() < received.size()) {
    debugLine(QStringLiteral("answer held %1 lines for %2 asked; %3 left out")
                  .arg(received.size())
                  .arg(asked)
                  .arg(received.size() - lines.size()));
  }
  // The ping is drawn from the random source and replaces any value in the answer. This happens
  // before the list is assigned, so the list and the returned rows carry the same numbers.
  for (LineModel& line : lines) line.ping = drawnPing(services_.random);
  if (lines.size() < kFullPage) isLineListComplete_ = true;
  debugLine(
      QStringLiteral("success received=%1 complete=%2")
          .arg(lines.size())
          .arg(isLineListComplete_.value() ? QStringLiteral("true") : QStringLiteral("false")));
  lineList_ = lines;
  // The new list comes in the provider's order.
  proxyListSortViewModel_->clearSort();
  debugLine(QStringLiteral("list length=%1").arg(lineList_.value().size()));
  return lines;
}

void LineListPart::sortLineList(int code) {
  ProxyListSortViewModel& marks = *proxyListSortViewModel_;
  marks.proxyListSort(lineList_, code, marks.nextDirection(code));
}

// The count is stored before the reload because the query reads it back from storage. Text that is
// not a number is stored as 0, as toInt yields that on failure.
void LineListPart::chooseExtractNum(const QString& count) {
  hooks_.closeExtractNumMenu();
  extractNumText_ = count;
  services_.storage.saveEXNum(count.toInt());
  reload(true);
}

// The filter, the count and the completeness flag keep their values.
void LineListPart::clearLines() { lineList_ = QList<LineModel>(); }

void LineListPart::setFilter(const FilterModel& filter) { proxyListFilter_ = filter; }

}  // namespace kiv::ui
