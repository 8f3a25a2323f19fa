// The account API's per-user lists: today list, today-list reports and
// favourites.
#include "http/request_repository.h"

#include "common/macro.h"
#include "http/http_request.h"
#include "http/repository_support.h"
#include "utils/crypto_utils.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

using namespace repository_support;
using model_json::text;

// The provider's today list: an entry whose status is neither "Online" nor
// "Offline" says nothing of whether its line works, so it counts as an
// entry that could not be read (the merge then frees no port). An answer
// whose entries could none be read is no answer at all: the shown and
// stored lists stay as they are. An empty list and null stay the empty list.
ListAnswer<TodayListModel> readTodayAnswer(const Json& data, const QString& path) {
  // Works in two passes: readList drops the entries it cannot read, then the status filter drops
  // more, and leftOut counts both. Of 5 entries with 1 unreadable and 1 of status "Busy", 3
  // records remain and leftOut is 2.
  ListAnswer<TodayListModel> read = readList<TodayListModel>(data, path);
  const qsizetype before = read.records.size();
  // The comparison is exact, including case and spaces: "online" is dropped just as an unknown
  // status is.
  read.records.removeIf([](const TodayListModel& entry) {
    return entry.status != QLatin1String("Online") && entry.status != QLatin1String("Offline");
  });
  if (read.records.size() != before) {
    debugPrint(QStringLiteral("[api] entries left out path=%1 reason=status count=%2")
                   .arg(path)
                   .arg(before - read.records.size()));
    // Added to the count from readList, not put in its place, since the receiver must know that
    // the list is incomplete whatever the cause.
    read.leftOut += int(before - read.records.size());
  }
  // Both conditions are needed. An empty list from the provider has leftOut 0 and passes as a true
  // empty list; 2 entries that were both dropped give 0 records with leftOut 2 and are refused.
  if (read.records.isEmpty() && read.leftOut > 0) {
    unexpectedShape(path, "a list with an entry that can be read");
  }
  return read;
}

// Limits the entries printed per list, so a long list adds at most five sample rounds to the debug
// console.
constexpr int kSampleCount = 5;

QString orEmpty(const std::optional<QString>& value) { return value.value_or(QString()); }
// For debug lines only: it lets an absent value be told from one that is present but blank, which
// orEmpty would print alike.
QString orNull(const std::optional<QString>& value) {
  return value.value_or(QStringLiteral("null"));
}

// An account-API request whose address, form and failures go to the debug console.
struct TracedRequest {
  // The joined address is only for printing; requests are still posted with host and path. Callers
  // post to trace.host, so the address printed is the one used.
  TracedRequest(QString tag, const QString& path)
      : tag(std::move(tag)), host(accountApiBaseUrl()), url(HttpRequest::joinedUrl(host, path)) {}

  // The form is printed through maskedFormText and should not be dumped directly, as it can hold
  // account data.
  void announce(const QString& formLabel, const Json& form) const {
    debugPrint(tag + QStringLiteral(" request domain=") + host + QStringLiteral(" url=") + url);
    debugPrint(tag + QLatin1Char(' ') + formLabel + QLatin1Char('=') + maskedFormText(form));
  }

  // `fail`, after a debug line naming the request.
  FailCallback tracing(FailCallback fail) const {
    // The tag, host and address are copied into the callback because the TracedRequest is a local
    // of the calling method and is gone when a failure arrives. The wrapper is never empty, even
    // when `fail` is, so the failure is logged in either case.
    return [fail = std::move(fail), tag = tag, host = host, url = url](int code,
                                                                       const QString& message) {
      debugPrint(tag + QStringLiteral(" http fail domain=") + host + QStringLiteral(" url=") + url +
                 QStringLiteral(" code=") + QString::number(code) + QStringLiteral(" msg=") +
                 message);
      if (fail) fail(code, message);
    };
  }

  // The order of these members matters: they are initialised as declared, and `url` is built from
  // `host`. Moving `url` above `host` would read a string not yet constructed.
  QString tag;
  QString host;
  QString url;
};

// Prints a summary over the whole list but details only of its first entries. An ISP of blanks
// alone is not counted: with "A", "  " and an absent value, isp_nonempty is 1 and total is 3.
void logTodayList(const QList<TodayListModel>& entries) {
  const QString tag = QStringLiteral("[api][get_today_info]");
  int withIsp = 0;
  for (const auto& entry : entries) {
    if (!orEmpty(entry.isp).trimmed().isEmpty()) ++withIsp;
  }
  debugPrint(tag + QStringLiteral(" isp_nonempty=") + QString::number(withIsp) +
             QStringLiteral(" total=") + QString::number(entries.size()));
  for (int i = 0; i < entries.size() && i < kSampleCount; ++i) {
    const auto& entry = entries[i];
    debugPrint(tag + QStringLiteral("[sample ") + QString::number(i) + QStringLiteral("] ip=") +
               entry.ip + QStringLiteral(" isp=") + orEmpty(entry.isp) +
               QStringLiteral(" operator=") + orEmpty(entry.operatorName));
  }
  debugPrint(tag + QStringLiteral(" success count=") + QString::number(entries.size()));
}

void logFavorites(const QList<FavoriteListModel>& favorites) {
  const QString tag = QStringLiteral("[Favorites][fetch_collect_ips]");
  debugPrint(tag + QStringLiteral(" parsed count=") + QString::number(favorites.size()));
  for (int i = 0; i < favorites.size() && i < kSampleCount; ++i) {
    const auto& f = favorites[i];
    debugPrint(tag + QStringLiteral("[sample ") + QString::number(i) + QStringLiteral("] ip=") +
               f.ip + QStringLiteral(" sn=") + f.sn + QStringLiteral(" server=") + f.server +
               QStringLiteral(" region=") + orNull(f.server_region) + QStringLiteral(" status=") +
               orNull(f.status) + QStringLiteral(" remark=") + orNull(f.remark));
    // Checked only for the sampled entries, so the lack of such a line says nothing of the
    // favourites after the fifth.
    if (f.server.trimmed().isEmpty()) debugPrint(tag + QStringLiteral("[server_empty] ip=") + f.ip);
  }
}

// A value of the batch answer for its debug line: JSON text, or null.
QString jsonOrNull(const Json& envelope, const char* key) {
  // Expects an object, which logBatchAnswer has made sure of before it calls.
  const auto it = envelope.find(key);
  return it == envelope.end() ? QStringLiteral("null") : model_json::dump(*it);
}

// Only prints. The outcome has no bearing on the report, which counts as delivered even when this
// finds no readable envelope.
void logBatchAnswer(const Json& answer) {
  const QString tag = QStringLiteral("[AddTodayListBatch]");
  debugPrint(tag + QStringLiteral(" response raw=") + debugText(answer));
  // The answer may be an object or the text of one. Parsing without exceptions matters here: a
  // throw from mere logging would keep the caller's success callback from running.
  const Json envelope = answer.is_string()
                            ? Json::parse(answer.get_ref<const std::string&>(), nullptr, false)
                            : answer;
  if (envelope.is_discarded() || !envelope.is_object()) {
    debugPrint(tag + QStringLiteral(" parsed error: the answer is not a JSON object"));
    return;
  }
  const auto code = envelope.find("code");
  const auto msg = envelope.find("msg");
  // A missing "code" or "msg" is passed to debugText as a null pointer, since the end iterator
  // must not be dereferenced.
  debugPrint(
      tag + QStringLiteral(" parsed code=") + debugText(code == envelope.end() ? nullptr : &*code) +
      QStringLiteral(" msg=") + debugText(msg == envelope.end() ? nullptr : &*msg) +
      QStringLiteral(" ret=") + jsonOrNull(envelope, "ret") + QStringLiteral(" ret_data=") +
      jsonOrNull(envelope, "ret_data") + QStringLiteral(" data=") + jsonOrNull(envelope, "data"));
}

}  // namespace

void RequestRepository::SgetTodayListRequest(const QString& username, FailCallback fail,
                                             bool isLoading,
                                             Receive<ListAnswer<TodayListModel>> success, int type,
                                             Notify done) const {
  const QString path = QStringLiteral("/v2/get_today_info");
  const QString host = accountApiBaseUrl();
  const Json form{{"username", text(username)}, {"type", type}};
  const QString tag = QStringLiteral("[api][get_today_info]");
  // Only the length of the user name is printed here, and the form below goes out masked.
  debugPrint(tag + QStringLiteral(" start type=") + QString::number(type) +
             QStringLiteral(" user_len=") + QString::number(username.size()));
  debugPrint(tag + QStringLiteral(" params=") + maskedFormText(form));
  debugPrint(QStringLiteral("[apiGetTodayList] domain=") + host + QStringLiteral(" path=") + path);

  // `success` is copied into both handlers because it has to run after a failure too; moving it
  // into one would leave the other with an empty function. `fail` and `done` are each used once
  // and can be moved.
  request_.post(path, form, host,
                {.fail =
                     [fail = std::move(fail), success, tag](int code, const QString& message) {
                       debugPrint(tag + QStringLiteral(" fail code=") + QString::number(code) +
                                  QStringLiteral(" msg=") + message);
                       if (fail) fail(code, message);
                       // The list is always answered, empty after a failure.
                       if (success) success({});
                     },
                 .isLoading = isLoading,
                 .success =
                     [success, tag, path](const Json& data) {
                       if (data.is_null()) {
                         debugPrint(tag + QStringLiteral(" empty list (null) -> count=0"));
                       }
                       // Reading comes before logging and the callback, so an answer that
                       // readTodayAnswer refuses reaches neither.
                       const auto answer = readTodayAnswer(data, path);
                       logTodayList(answer.records);
                       if (success) success(answer);
                     },
                 .done =
                     [done = std::move(done), path](const PostResult& result) {
                       // The unreadable answer is dealt with first, so whatever it triggers has
                       // happened by the time `done` runs and a caller can use `done` as the end
                       // of the whole exchange.
                       reportUnreadable(path)(result);
                       if (done) done();
                     },
                 .requireData = true});
}

void RequestRepository::MianAddTodayListRequest(const QString& ip, const QString& sn,
                                                const QString& server, const QString& country,
                                                const QString& state, const QString& city,
                                                const QString& sessionId) const {
  const QString path = QStringLiteral("/api/add_today_list");
  const QString tag = QStringLiteral("[AddTodayListSingle]");
  QString plainSerial;
  // A serial that cannot be deciphered does not stop the report: plainSerial stays empty and the
  // other fields are still sent. Only CryptoError is caught; another exception would leave the
  // method before anything is posted.
  try {
    plainSerial = CryptoUtils::tavroskDecrypto(sn);
  } catch (const CryptoError& e) {
    debugPrint(tag + QStringLiteral(" serial not deciphered: ") + QString::fromUtf8(e.what()));
  }
  // "ttype" is the text "3", whereas SgetTodayListRequest sends its "type" as a number. The serial
  // in this form is the deciphered one, so it relies on the masking in the debug line below.
  const Json form{{"ip", text(ip)},
                  {"sn", text(plainSerial)},
                  {"server", text(server)},
                  {"country", text(country)},
                  {"state", text(state)},
                  {"city", text(city)},
                  {"sessionId", text(sessionId)},
                  {"ttype", "3"}};
  const QString host = accountApiBaseUrl();
  debugPrint(tag + QStringLiteral(" request url=") + HttpRequest::joinedUrl(host, path));
  debugPrint(tag + QStringLiteral(" form params=") + maskedFormText(form));
  // The handlers capture only the tag, not `this`, and the caller has no callback, so the outcome
  // can be followed in the debug lines alone.
  request_.post(path, form, host,
                {.fail =
                     [tag](int code, const QString& message) {
                       debugPrint(tag + QStringLiteral(" http fail code=") + QString::number(code) +
                                  QStringLiteral(" msg=") + message);
                     },
                 .success =
                     [tag](const Json& data) {
                       debugPrint(tag + QStringLiteral(" response raw=") + debugText(data));
                     },
                 .done = reportUnreadable(path)});
}

// `data` is JSON text prepared by the caller and is sent as one form field without being parsed
// here. A malformed batch therefore shows up only in the provider's answer, which goes to the
// debug lines and not to `fail`.
void RequestRepository::MianAddTodayListBatchRequest(const QString& data, FailCallback fail,
                                                     Notify success) const {
  const QString path = QStringLiteral("/api/add_today_list_batch");
  const TracedRequest trace(QStringLiteral("[AddTodayListBatch]"), path);
  const Json form{{"data", text(data)}};
  trace.announce(QStringLiteral("form params"), form);
  // Past the envelope: whatever the provider's code, the report was delivered.
  request_.http().request(path, form, trace.host, trace.tracing(std::move(fail)),
                          [success = std::move(success)](const Json& answer) {
                            // The answer is logged before the callback, so its code can be found
                            // in the console even if the callback starts new requests. A refusal
                            // by the provider still leads to `success`.
                            logBatchAnswer(answer);
                            if (success) success();
                          });
}

void RequestRepository::getCollectListRequest(const QString& username, FailCallback fail,
                                              bool isLoading,
                                              Receive<QList<FavoriteListModel>> success,
                                              bool traffic) const {
  const QString path = QStringLiteral("/api/fetch_collect_ips");
  const TracedRequest trace(QStringLiteral("[Favorites][fetch_collect_ips]"), path);
  Json form{{"username", text(username)}};
  // The key is added only for traffic accounts; otherwise it is absent from the form, not sent
  // with another value.
  if (traffic) form["type"] = "flow";
  trace.announce(QStringLiteral("params"), form);
  request_.post(path, form, trace.host,
                {.fail = trace.tracing(std::move(fail)),
                 .isLoading = isLoading,
                 .success =
                     [success = std::move(success), path](const Json& data) {
                       // Only the records are kept. How many entries were left out is not passed
                       // on, so the receiver cannot tell a shortened list from a full one, unlike
                       // with the today list.
                       const auto favorites = readList<FavoriteListModel>(data, path).records;
                       logFavorites(favorites);
                       if (success) success(favorites);
                     },
                 .done = reportUnreadable(path),
                 .requireData = true});
}

// The serial is sent as given, without deciphering. The callback gets the provider's raw data and
// not an updated list, so showing the new favourite takes a fresh getCollectListRequest or a
// change by the caller.
void RequestRepository::addCollectRequest(const QString& ip, const QString& sn, FailCallback fail,
                                          Receive<Json> success) const {
  const QString path = QStringLiteral("/api/add_collect_ip");
  const TracedRequest trace(QStringLiteral("[Favorites][add_collect_ip]"), path);
  const Json form{{"ip", text(ip)}, {"sn", text(sn)}};
  trace.announce(QStringLiteral("params"), form);
  request_.post(path, form, trace.host,
                {.fail = trace.tracing(std::move(fail)),
                 .success =
                     [success = std::move(success), tag = trace.tag](const Json& data) {
                       debugPrint(tag + QStringLiteral(" raw=") + model_json::dump(data));
                       if (success) success(data);
                     },
                 .done = reportUnreadable(path)});
}

// No failure callback is offered, so a caller that removes the entry from view before the answer
// is not told to put it back. Doing so in `success` avoids that.
void RequestRepository::delCollectRequest(const QString& ip, const QString& sn,
                                          Receive<Json> success) const {
  const QString path = QStringLiteral("/api/del_collect_ip");
  request_.post(path, Json{{"ip", text(ip)}, {"sn", text(sn)}}, accountApiBaseUrl(),
                {.fail = ignoredFail(),
                 .success =
                     [success = std::move(success)](const Json& data) {
                       if (success) success(data);
                     },
                 .done = reportUnreadable(path)});
}

void RequestRepository::addCollectRemarkRequest(const QString& ip, const QString& remark,
                                                const QString& sn, Receive<Json> success) const {
  const QString path = QStringLiteral("/api/update_collect_ip");
  const Json form{{"ip", text(ip)}, {"remark", text(remark)}, {"sn", text(sn)}};
  // `.fail` is left out on purpose of the contract, not replaced by ignoredFail() as in
  // delCollectRequest: this call is meant to keep provider errors quiet, and the two forms should
  // not be exchanged without checking how the request layer treats them.
  request_.post(path, form, accountApiBaseUrl(),
                {.isLoading = true,
                 .success =
                     [success = std::move(success)](const Json& data) {
                       if (success) success(data);
                     },
                 .done = reportUnreadable(path)});
}

}  // namespace kiv::ui
