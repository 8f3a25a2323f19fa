// The line-resource API (line lists, postal codes, areas) and the ISP table.
#include "http/request_repository.h"

#include <memory>
#include <optional>

#include "common/macro.h"
#include "http/location_tables.h"
#include "http/repository_support.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

using namespace repository_support;
using model_json::text;

// One constant serves the request, its debug lines and the error reports, so they cannot name
// different paths.
const QString kLineListPath = QStringLiteral("/v2/get_line_list");

// All ten keys are sent on every query, also for criteria the caller left unset. `num` goes as a
// JSON number and the others through text(). A field added to LineListQuery has no effect until it
// gets a key here.
Json lineListForm(const LineListQuery& q) {
  return Json{{"user", text(q.user)},       {"pwd", text(q.pwd)},
              {"country", text(q.country)}, {"state", text(q.state)},
              {"city", text(q.city)},       {"isp", text(q.isp)},
              {"postal", text(q.zip)},      {"startip", text(q.startip)},
              {"endip", text(q.endip)},     {"num", q.num}};
}

// The common body of the single and the batch query. `batch` changes only what is printed, never
// the form, the host or what the callbacks receive.
void postLineList(const Request& request, const LineListQuery& query, FailCallback fail,
                  bool isLoading, Receive<QList<LineModel>> success, Receive<QList<LineModel>> done,
                  bool batch) {
  // The address is read once, so the debug line shows the very host the request is posted to.
  const QString host = lineApiBaseUrl();
  debugPrint((batch ? QStringLiteral("[apiGetLineList][Batch] domain=")
                    : QStringLiteral("[apiGetLineList] domain=")) +
             host + QStringLiteral(" path=") + kLineListPath + QStringLiteral(" num=") +
             QString::number(query.num));
  // Copied because `query` is a reference to the caller's object, which may be gone when the
  // answer arrives.
  const int requested = query.num;
  // A list of 1,000 lines takes milliseconds to read: read once for both.
  auto read = std::make_shared<std::optional<QList<LineModel>>>();
  // `success` runs before `done`, and `read` carries the lines from one to the other. With
  // requireData an answer without any data counts as a failure, while an explicit null is still
  // the empty list.
  request.post(
      kLineListPath, lineListForm(query), host,
      {.fail = std::move(fail),
       .isLoading = isLoading,
       .success =
           [success = std::move(success), batch, requested, read](const Json& data) {
             *read = readList<LineModel>(data, kLineListPath).records;
             // The slot was filled before any callback runs and regardless of whether `success` is
             // set, so `done` gets the lines even for a caller that passed no success callback.
             // The reference stays valid because the handler shares ownership of the slot.
             const QList<LineModel>& lines = **read;
             if (batch) {
               // The audit compares what came with what was asked: for a query of 10 answered by 3
               // lines it is given those 3 lines and the number 10. It is printed first so that it
               // precedes whatever the callback prints.
               for (const QString& line : location_tables::batchAuditLines(lines, requested)) {
                 debugPrint(line);
               }
             }
             if (success) success(lines);
           },
       .done =
           [done = std::move(done), read](const PostResult& result) {
             reportUnreadable(kLineListPath)(result);
             if (!done) return;
             // The test is whether a list was read, not whether it has lines. An answer with an
             // empty list fills the slot and is passed on from here; only a failed or unreadable
             // answer leaves the slot unset.
             if (*read) {
               done(**read);
               return;
             }
             // No lines were read: an unreadable answer gives none either.
             done({});
           },
       .requireData = true});
}

}  // namespace

void RequestRepository::SgetLineListRequest(const LineListQuery& query, FailCallback fail,
                                            bool isLoading, Receive<QList<LineModel>> success,
                                            Receive<QList<LineModel>> done) const {
  postLineList(request_, query, std::move(fail), isLoading, std::move(success), std::move(done),
               false);
}

void RequestRepository::BatchgetLineListRequest(const LineListQuery& query, FailCallback fail,
                                                bool isLoading, Receive<QList<LineModel>> success,
                                                Receive<QList<LineModel>> done) const {
  postLineList(request_, query, std::move(fail), isLoading, std::move(success), std::move(done),
               true);
}

// Takes no failure callback, so a caller sees an error only as the absence of `success`. The
// handler uses `this` for the store, so the repository must still exist when the answer comes.
void RequestRepository::getZipListRequest(Receive<KeyedLists<PostalModel>> success) const {
  const QString path = QStringLiteral("/v2/get_zip_list");
  request_.post(path, Json::object(), lineApiBaseUrl(),
                {.success =
                     [this, success = std::move(success)](const Json& data) {
                       const auto table = location_tables::postalTable(data);
                       try {
                         // What is stored is the table after reading, turned back into JSON, not
                         // the provider's raw data. Whoever reads the setting later thus finds the
                         // same content the callback received.
                         storage_.writeSetting(
                             setting::kPostalJson,
                             model_json::dump(location_tables::postalTableJson(table)));
                       } catch (const std::exception&) {
                         // The table still serves this run.
                       }
                       if (success) success(table);
                     },
                 .done = reportUnreadable(path)});
}

void RequestRepository::getCountryListRequest(Notify success) const {
  const QString path = QStringLiteral("/v2/get_area_list");
  request_.post(path, Json::object(), lineApiBaseUrl(),
                {.success =
                     [this, success = std::move(success)](const Json& data) {
                       // The data is stored as it came, without a check of its shape, so the
                       // reader of the setting has to cope with that. The callback carries no
                       // table and its receiver must turn to the store, so it may run only after
                       // the write; if the write throws, it is not called.
                       storage_.writeSetting(setting::kAreaJson, model_json::dump(data));
                       if (success) success();
                     },
                 .done = reportUnreadable(path)});
}

// The ISP table comes from the account host, unlike the other calls here, which go to the line
// host. Nothing is stored by this method.
void RequestRepository::getIspListRequest(Receive<KeyedLists<IspModel>> success) const {
  const QString path = QStringLiteral("/v2/get_asn_list");
  request_.post(path, Json::object(), accountApiBaseUrl(),
                {.success =
                     [success = std::move(success), path](const Json& data) {
                       const auto table = location_tables::ispTable(data);
                       // The dereference below relies on unexpectedShape not returning: it ends
                       // the handler by an exception. Should it ever merely log, an empty optional
                       // would be dereferenced.
                       if (!table) unexpectedShape(path, "a map of ISP lists");
                       if (success) success(*table);
                     },
                 .done = reportUnreadable(path)});
}

}  // namespace kiv::ui
