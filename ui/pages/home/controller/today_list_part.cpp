// The today list: the provider's list merged with the stored API today
// list, the invalid lines, the tag flags and the load of the stored lists.
// Every change after the provider's answer happens in one turn of the event
// loop, so a binding or a free that lands meanwhile is never written over
// with an older copy.
#include "pages/home/controller/today_list_part.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

#include "common/effects.h"
#include "common/services.h"
#include "http/http_exception.h"
#include "http/request_repository.h"
#include "lang/tr.h"
#include "pages/home/controller/account_part.h"
#include "pages/home/controller/account_session.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/return_ip_requests.h"
#include "pages/home/controller/stored_today_lists.h"
#include "pages/home/controller/today_list_merge.h"
#include "utils/clock.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"
#include "utils/local_storage.h"
#include "utils/public_methods.h"
#include "utils/random_source.h"

namespace kiv::ui {

using namespace today_merge;

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

int countWhere(const QList<TodayListModel>& list, const auto& test) {
  return int(std::count_if(list.begin(), list.end(), test));
}

// Only writes to the debug log. The online and offline counts need not add up to the total, as an
// entry may have another status, and one without the IP-billing flag is in neither of the ipBind
// counts.
void logMergeSummary(const QList<TodayListModel>& list, int type, int effectiveTime, qint64 now) {
  const QString tag = QStringLiteral("[TodayList][final][type=%1]").arg(type);
  const auto statusIs = [](const char* status) {
    return [status](const TodayListModel& e) { return e.status == QLatin1String(status); };
  };
  debugPrint(QStringLiteral("%1 total=%2 online=%3 offline=%4 ipBindTrue=%5 ipBindFalse=%6")
                 .arg(tag)
                 .arg(list.size())
                 .arg(countWhere(list, statusIs("Online")))
                 .arg(countWhere(list, statusIs("Offline")))
                 .arg(countWhere(list, [](const auto& e) { return e.isIPBind == true; }))
                 .arg(countWhere(list, [](const auto& e) { return e.isIPBind == false; })));
  const int usable =
      countWhere(list, [&](const auto& e) { return isFresh(e, effectiveTime, now); });
  const QString usableTag = type == kIpBillingType ? QStringLiteral("[TodayList][merged]")
                                                   : QStringLiteral("[TodayList][merged][type=3]");
  debugPrint(QStringLiteral("%1 usable_true=%2 usable_false=%3")
                 .arg(usableTag)
                 .arg(usable)
                 .arg(list.size() - usable));
}

}  // namespace

// The references are kept, not copied, so the services and the other parts must outlive this one.
TodayListPart::TodayListPart(Services& services, PortBindings& portBindings,
                             StoredTodayLists& storedToday, const AccountSession& session,
                             const AccountPart& account, const ProviderDataPart& providerData,
                             TodayListHooks hooks, QObject* parent)
    : QObject(parent),
      services_(services),
      portBindings_(portBindings),
      storedToday_(storedToday),
      session_(session),
      account_(account),
      providerData_(providerData),
      hooks_(std::move(hooks)) {
  // Both hooks are called without a check, so whoever builds the part has to set them; an empty
  // std::function would throw when called.
  returnIps_ = new ReturnIpRequests(*this, services, [this] {
    hooks_.reloadIpBalance();
    hooks_.refreshQuietly();
  });
}

TodayListPart::~TodayListPart() = default;

// Sends the request and leaves the work to mergeTodayList when the answer comes. The failure and
// answer callbacks share one flag and the session captured here, and both do nothing once the part
// is gone. Neither `success` nor `fail` runs while signed out or after the session has changed.
void TodayListPart::MgetTodayListRequest(int type, bool isLoading,
                                         std::function<void(const QList<TodayListModel>&)> success,
                                         FailCallback fail) {
  if (!account_.isLogin().value()) return;
  debugPrint(
      QStringLiteral("[TodayList] start type=%1 login=%2 mode=%3 offline_show=%4")
          .arg(type)
          .arg(boolText(account_.isLogin().value()))
          .arg(account_.isIpBilling().value() ? QStringLiteral("IP") : QStringLiteral("Flow"))
          .arg(boolText(showOfflineIp_.value())));
  // The repository answers an empty list after a failure; that one is no
  // answer of the provider and must not empty the list.
  auto failed = std::make_shared<bool>(false);
  // The answer tells nothing about lines bound after it was asked for.
  const qint64 sentAt = services_.clock.unixSeconds();
  // Taken before the request goes out, so that a sign-out or a change of account meanwhile shows
  // when the answer arrives.
  const AccountSession::Id session = session_.current();
  services_.repository.SgetTodayListRequest(
      CryptoUtils::tavroskEncrypto(account_.storedAccount().username),
      whileAlive([this, failed, fail, session](int code, const QString& message) {
        *failed = true;
        if (!session_.isCurrent(session)) return;
        if (fail) fail(code, message);
        // A timeout asks again, with the type of the billing mode in force by then. The new
        // request carries no callbacks, so the caller hears of the failure through `fail` and not
        // of a later success.
        if (NetError::isTimeout(code)) {
          fetchTodayList();
        }
      }),
      isLoading,
      whileAlive(
          [this, failed, type, success, sentAt, session](const ListAnswer<TodayListModel>& answer) {
            // An answer for a signed-out account is not shown to the next one.
            if (*failed || !session_.isCurrent(session)) return;
            mergeTodayList(answer, type, success, sentAt);
          }),
      type);
}

// Works in a fixed order: mark the fetched entries, join and thin out the lists, publish and store
// the result, then free ports, and call `success` last. The port release reads the published list,
// so it cannot move ahead of the merge.
void TodayListPart::mergeTodayList(const ListAnswer<TodayListModel>& answer, int type,
                                   const std::function<void(const QList<TodayListModel>&)>& success,
                                   qint64 sentAt) {
  QList<TodayListModel> fetched = answer.records;
  // One reading of the clock serves the passes below, so an entry cannot count as fresh in one and
  // as expired in the next.
  const qint64 now = services_.clock.unixSeconds();
  const int effectiveTime = this->effectiveTime();
  debugPrint(QStringLiteral("[TodayList][server] received=%1").arg(fetched.size()));
  debugPrint(QStringLiteral("[TodayList][server] isp_nonempty=%1")
                 .arg(countWhere(fetched, [](const auto& e) {
                   return !e.isp.value_or(QString()).trimmed().isEmpty();
                 })));

  const QList<PortForwardModel> rows = portBindings_.portForwardList().value();
  for (TodayListModel& entry : fetched) {
    // Replaces whatever ping the answer carried; the stored API entries keep theirs.
    entry.ping = drawnPing(services_.random);
    markFetched(entry, rows, effectiveTime, now);
  }
  debugPrint(QStringLiteral("[TodayList][enrich_isp] filled=0"));
  // The merged list goes back to the default order below, so a column sort chosen earlier no
  // longer describes it.
  todayListSortViewModel_->clearSort();

  const QList<TodayListModel> api = storedToday_.api().value_or(QList<TodayListModel>());
  // The fetched entries all pass into the joined list, which is why the difference in size logged
  // below is the number of API entries taken in.
  QList<TodayListModel> merged = joinWithApiEntries(fetched, api, account_.isIpBilling().value());
  debugPrint(QStringLiteral("[TodayList][merge_api][type=%1] inserted_api_count=%2 total_api=%3 "
                            "bind_mode=%4")
                 .arg(type)
                 .arg(merged.size() - fetched.size())
                 .arg(api.size())
                 .arg(boolText(account_.isIpBilling().value())));
  // Stale entries lose their port before duplicates are sought. If an expired and a working entry
  // both carry 5001, the expired one drops to 0 and both stay listed; in the other order the
  // expired one could push the working one out.
  unbindStale(merged, effectiveTime, now);
  const QList<TodayListModel> perAddress = onePerAddress(merged);
  merged = onePerPort(perAddress, type);
  // Counted for the log line only.
  QSet<int> ports;
  for (const auto& entry : merged) {
    if (entry.port.value_or(0) > 0) ports.insert(*entry.port);
  }
  debugPrint(QStringLiteral("[TodayList][dedup_port][type=%1] kept=%2 dup=%3 ports=%4")
                 .arg(type)
                 .arg(merged.size())
                 .arg(perAddress.size() - merged.size())
                 .arg(ports.size()));

  todayList_ = merged;
  sortTodayListDefault();
  updateTodayTags();
  logMergeSummary(todayList_.value(), type, effectiveTime, now);
  // Stored after the sort, so the stored list has the order shown. It includes the API entries
  // that were merged in.
  storedToday_.replaceToday(todayList_.value());
  rebuildInvalidList();

  // The flag is read and cleared in one go, so a billing switch holds back the release for one
  // merge only, and the next one frees ports again.
  if (std::exchange(billingSwitchedSinceMerge_, false)) {
    debugPrint(QStringLiteral("[PortForward][auto_release] suppressed (billing switch)"));
  } else if (storedToday_.wholeApi().isUnreadable()) {
    // Its entries might have told of a bound line that still works.
    debugPrint(
        QStringLiteral("[PortForward][auto_release] skipped: the stored API today list "
                       "is unreadable"));
  } else if (answer.leftOut > 0) {
    // A line the answer could not tell of may be one of the bound ones.
    debugPrint(QStringLiteral("[PortForward][auto_release] skipped: %1 entries of the answer "
                              "could not be read")
                   .arg(answer.leftOut));
  } else {
    // Passing the time of the request protects a line bound while the answer was on its way: the
    // answer could not know of it.
    const QStringList released = resetPortForwardList(todayList_.value(), sentAt);
    debugPrint(
        QStringLiteral("[PortForward][auto_release] applied after TodayList type=%1").arg(type));
    // A paid port that stops serving is never freed without a word.
    if (!released.isEmpty()) {
      services_.effects.showInfo(
          trKey("Ports freed because their lines went offline or expired: %1")
              .arg(released.join(QStringLiteral(", "))));
    }
  }

  // Read before the trim below, which shortens `fetched` in place.
  const qsizetype before = fetched.size();
  removeMoreThan24(fetched, now);
  debugPrint(
      QStringLiteral("[TodayList][remove24h] before=%1 after=%2").arg(before).arg(fetched.size()));
  // Gets the provider's own entries after the trim, not the merged list. By now the shown list,
  // the stored list and the released ports are settled, so the callback can rely on them.
  if (success) success(fetched);
}

void TodayListPart::fetchTodayList() {
  MgetTodayListRequest(account_.isIpBilling().value() ? kIpBillingType : kTrafficType);
}

void TodayListPart::sortTodayListDefault() { todayList_.sortInPlace(defaultOrderBefore); }

// One entry of type 4 sets all three flags, and so do two separate entries of types 1 and 3.
void TodayListPart::updateTodayTags() {
  const bool api = hasApiTag(todayList_.value());
  const bool traffic = hasTrafficTag(todayList_.value());
  todayHasApiTag_ = api;
  todayHasTrafficTag_ = traffic;
  todayHasBothTags_ = api && traffic;
}

void TodayListPart::rebuildInvalidList() {
  // One stamp for the whole pass, so lines found together show the same time. An entry that
  // already has its time keeps it.
  const QString stamp =
      QDateTime::fromSecsSinceEpoch(services_.clock.unixSeconds()).toString("MM-dd HH:mm:ss");
  QList<TodayListModel> invalid;
  for (TodayListModel entry : todayList_.value()) {
    if (entry.status != QLatin1String("Offline") || !entry.isBind.value_or(false)) continue;
    if (!entry.invalidTimeSet.value_or(false)) {
      entry.invalidTime = stamp;
      entry.invalidTimeSet = true;
    }
    invalid.append(entry);
  }
  // The list, the flag and the count text come from the same result and must change together.
  invalidList_ = invalid;
  hasInvalidLines_ = !invalid.isEmpty();
  invalidCountText_ = QString::number(invalid.size());
  debugPrint(QStringLiteral("[InvalidList] count=%1 red=%2")
                 .arg(invalid.size())
                 .arg(boolText(hasInvalidLines_.value())));
}

// Needs no answer from the provider. Unlike a merge, it leaves the invalid-line list alone and
// tells the user nothing of the ports it frees.
void TodayListPart::AddLoclTodayList() {
  const auto stored = storedToday_.wholeToday();
  const auto api = storedToday_.wholeApi();
  // Both lists are checked before anything changes, because the API list is written back further
  // down.
  if (stored.isUnreadable() || api.isUnreadable()) {
    debugPrint(QStringLiteral("[TodayList][local_load] a stored list is unreadable; kept as is"));
    return;
  }
  using State = WholeRead<TodayListModel>::State;
  // Without a stored today list, the entries already shown stay as the base.
  QList<TodayListModel> list = todayList_.value();
  if (stored.state == State::Whole) {
    list = stored.records;
    // Trims the copy only; the stored today list is not rewritten here.
    removeMoreThanSeconds(list, effectiveTime(), services_.clock.unixSeconds());
  }
  if (api.state == State::Whole) {
    QList<TodayListModel> entries = api.records;
    // Shortens `entries` in place as well as storing it, so the loop below sees only the young
    // ones.
    storedToday_.keepApiYoungerThan(entries, effectiveTime());
    for (TodayListModel entry : entries) {
      // Set on a copy after the list was stored, so the tag does not reach the stored API list
      // through this loop.
      entry.type = 1;
      list.prepend(entry);
    }
  }
  todayList_ = list;
  sortTodayListDefault();
  updateTodayTags();
  // No request was under way, so no row is spared for having been bound recently.
  resetPortForwardList(todayList_.value());
  debugPrint(QStringLiteral("[PortForward][auto_release] applied on local load"));
}

}  // namespace kiv::ui
