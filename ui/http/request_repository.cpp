// The account API: sign-in, balances, configuration, update, bulletins,
// partners and the small account calls.
#include "http/request_repository.h"

#include "common/macro.h"
#include "http/http_exception.h"
#include "http/http_request.h"
#include "http/repository_support.h"
#include "http/request_headers.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

using namespace repository_support;
using model_json::text;

// The session token of the stored sign-in at the moment of the call; the
// empty text where the account API is reached in the clear (a build pointed
// at a plain-http host), as for the session headers.
QString storedSessionId(const LocalStorage& storage) {
  // The address is tested before the store is touched, so with a plain-http account host that is
  // not loopback no stored token is even read. The answer is worked out on each call, so a sign-in
  // stored later is picked up by the next request.
  if (!mayCarrySession(QUrl(accountApiBaseUrl()))) return {};
  const auto login = storage.getLoginModel();
  // Two absences give the same empty result: no stored sign-in, and a sign-in whose session_id was
  // never set. Both must be tested before the dereference.
  return login && login->session_id ? *login->session_id : QString();
}

// Shared by the three calls that answer with a sign-in: password login, registration and the
// Google status check. The model is built before the callback is tested, so the data is read even
// when nobody listens, and a model that cannot be built never reaches the callback.
SuccessCallback loginReader(Receive<LoginModel> success) {
  return [success = std::move(success)](const Json& data) {
    const LoginModel model = LoginModel::fromJson(data);
    if (success) success(model);
  };
}

// A balance call: success and the awaited result carry one integer of the data.
void postBalance(const Request& request, const QString& sessionId, const QString& path,
                 const char* key, FailCallback fail, bool isLoading, Receive<int> success,
                 Receive<int> done) {
  // The token is put in the form here, so it is the one the caller read just before posting. A
  // sign-in that changes while the request is under way does not alter it. Both callbacks below
  // keep `key` as a bare pointer and run after this function has returned, so callers must pass a
  // string literal or other text that outlives the request.
  const Json form{{"session-id", text(sessionId)}};
  request.post(path, form, accountApiBaseUrl(),
               {.fail = std::move(fail),
                .isLoading = isLoading,
                .success =
                    [success = std::move(success), path, key](const Json& data) {
                      // The field is read strictly here, with the path at hand to name the call,
                      // whereas the `done` callback below reads the same field leniently and falls
                      // back to 0.
                      const int value = integerField(data, key, path);
                      if (success) success(value);
                    },
                .done =
                    [done = std::move(done), path, key](const PostResult& result) {
                      // reportUnreadable builds a handler that is run on the spot. It comes before
                      // the test of `done`, so an unreadable answer is still reported when the
                      // caller awaits nothing.
                      reportUnreadable(path)(result);
                      if (!done) return;
                      // After a failure the payload need not be an object. Both branches yield an
                      // iterator of the same payload, which keeps the comparison with end() below
                      // valid.
                      const auto it = result.payload.is_object() ? result.payload.find(key)
                                                                 : result.payload.end();
                      // Only a JSON integer counts. For the key "ip_num", {"ip_num": 12} gives 12,
                      // while {"ip_num": "12"}, {"ip_num": 12.5} and a payload without the key all
                      // give 0. A caller of `done` therefore cannot tell a zero balance from a
                      // missing one; `success` and `fail` carry that difference.
                      const bool present = result.payload.is_object() &&
                                           it != result.payload.end() && it->is_number_integer();
                      done(present ? it->get<int>() : 0);
                    }});
}

template <typename Record>
SuccessCallback optionalRecordReader(Receive<std::optional<Record>> success) {
  // Empty data is a valid answer here, not a failure: the callback still runs, with no record. The
  // callback thus has to test the optional, while data that is present must read as a Record.
  return [success = std::move(success)](const Json& data) {
    std::optional<Record> record;
    if (!isEmptyData(data)) record = Record::fromJson(data);
    if (success) success(record);
  };
}

// What a list call accepts as its data: a list or null (anything else is an
// unusable answer), or anything (what is not a list is the empty list).
enum class ListShape { ListOrNull, Anything };

// A call whose data is a list of records: success and the awaited result
// (the empty list after a failure) carry the records.
template <typename Record>
void postRecordList(const Request& request, const QString& path, ListShape shape, FailCallback fail,
                    Receive<QList<Record>> success, Receive<QList<Record>> done) {
  // The two callbacks each read the data for themselves: `success` may reject it, `done` must
  // always end with a list. The shape is captured only by `success`, since `done` treats whatever
  // is not a list as empty in either case.
  request.post(path, Json::object(), accountApiBaseUrl(),
               {.fail = std::move(fail),
                .success =
                    [success = std::move(success), path, shape](const Json& data) {
                      // With ListOrNull, null passes and becomes the empty list, while {"a": 1} or
                      // a text is refused. With Anything the same object passes this test and is
                      // read as the empty list.
                      if (shape == ListShape::ListOrNull && !data.is_null() && !data.is_array()) {
                        unexpectedShape(path, "a list");
                      }
                      const auto records = recordsOrEmpty<Record>(data);
                      if (success) success(records);
                    },
                .done =
                    [done = std::move(done), path](const PostResult& result) {
                      reportUnreadable(path)(result);
                      if (!done) return;
                      QList<Record> records;
                      // If reading throws, the assignment never happens and `records` stays empty,
                      // so the awaited result is still delivered. Letting the exception out would
                      // leave the caller waiting. Nothing is logged here because reportUnreadable
                      // has already seen the result.
                      try {
                        records = recordsOrEmpty<Record>(result.payload);
                      } catch (const std::exception&) {
                      }
                      done(records);
                    }});
}

}  // namespace

// The credentials go into the form as given, and the sign-in that comes back is only handed to the
// callback. Nothing is stored here, so storedSessionId finds the new session only once the caller
// has saved the model.
void RequestRepository::login(const QString& username, const QString& password, FailCallback fail,
                              Receive<LoginModel> success) const {
  const QString path = QStringLiteral("/api/login");
  request_.post(path, Json{{"username", text(username)}, {"password", text(password)}},
                accountApiBaseUrl(),
                {.fail = std::move(fail),
                 .isLoading = true,
                 .success = loginReader(std::move(success)),
                 .done = reportUnreadable(path)});
}

// The caller gets no word of a failure, only of success, so a form waiting for the answer must not
// depend on a callback to become usable again. captchaId has to be the one that came with the
// picture the user typed `captcha` from, as GetPicCode delivers them together.
void RequestRepository::userRegister(const QString& email, const QString& password,
                                     const QString& captcha, const QString& captchaId,
                                     Receive<LoginModel> success) const {
  const QString path = QStringLiteral("/api/register");
  const Json form{{"email", text(email)},
                  {"password", text(password)},
                  {"captcha_verify", text(captcha)},
                  {"captchaId", text(captchaId)}};
  request_.post(path, form, accountApiBaseUrl(),
                {.fail = ignoredFail(),
                 .isLoading = true,
                 .success = loginReader(std::move(success)),
                 .done = reportUnreadable(path)});
}

// The data is passed on without any check of its fields, so the callback has to test for them
// itself before use.
void RequestRepository::GetPicCode(Receive<Json> success) const {
  const QString path = QStringLiteral("/api/getCaptcha");
  request_.post(path, Json::object(), accountApiBaseUrl(),
                {.fail = ignoredFail(),
                 .isLoading = true,
                 .success =
                     [success = std::move(success)](const Json& data) {
                       if (success) success(data);
                     },
                 .done = reportUnreadable(path)});
}

// Makes one query and does not repeat it; a caller that waits for the browser sign-in has to call
// again. The provider's codes are sorted out by the request layer, so this method sees only the
// data of answers counted as a success.
void RequestRepository::cheakGoogleLogingRequest(const QString& device, FailCallback fail,
                                                 Receive<LoginModel> success) const {
  const QString path = QStringLiteral("/api/google_login_status");
  request_.post(path, Json{{"device", text(device)}}, accountApiBaseUrl(),
                {.fail = std::move(fail),
                 .success = loginReader(std::move(success)),
                 .done = reportUnreadable(path)});
}

// Sends an empty form and leaves the stored sign-in as it is, and no callback tells the caller how
// it went. Clearing the local session is therefore separate from this call. As the common headers
// are read from the store, the sign-in should still be there when the request is built.
void RequestRepository::logout() const {
  const QString path = QStringLiteral("/api/logout");
  request_.post(path, Json::object(), accountApiBaseUrl(),
                {.fail = ignoredFail(),
                 .success = [](const Json&) { debugPrint(QStringLiteral("Logout succeeded")); },
                 .done = reportUnreadable(path)});
}

// The session is read from the store at the time of this call and travels in the form. The result
// is a count under "ip_num"; getFlowNumberRequest differs only in its path and key.
void RequestRepository::getIpsNumberRequest(FailCallback fail, bool isLoading, Receive<int> success,
                                            Receive<int> done) const {
  postBalance(request_, storedSessionId(storage_), QStringLiteral("/api/get_ip_balance"), "ip_num",
              std::move(fail), isLoading, std::move(success), std::move(done));
}

// When code -1 leaves both callbacks uncalled, a caller that waits on `done` gets no end signal,
// so no state should hang on it alone.
void RequestRepository::getFlowNumberRequest(FailCallback fail, bool isLoading,
                                             Receive<int> success, Receive<int> done) const {
  postBalance(request_, storedSessionId(storage_), QStringLiteral("/api/get_flow_balance"),
              "balance", std::move(fail), isLoading, std::move(success), std::move(done));
}

// The success handler captures `this` to reach the store, so the repository must outlive the
// request.
void RequestRepository::configRequest(FailCallback fail, Receive<ConfigModel> success) const {
  const QString path = QStringLiteral("/api/config");
  request_.post(path, Json::object(), accountApiBaseUrl(),
                {.fail =
                     [fail = std::move(fail)](int code, const QString& message) {
                       debugPrint(QStringLiteral("[api][config] fail code=") +
                                  QString::number(code) + QStringLiteral(" msg=") + message);
                       if (fail) fail(code, message);
                     },
                 .success =
                     [this, success = std::move(success)](const Json& data) {
                       debugPrint(QStringLiteral("[api][config] raw=") + model_json::dump(data));
                       // The record is built before anything is written, so an answer that cannot
                       // be read leaves the previously stored configuration in place.
                       const ConfigModel model = ConfigModel::fromJson(data);
                       try {
                         storage_.saveConfigModel(model);
                       } catch (const std::exception&) {
                         // The answer is still good for this run; the store retries nothing.
                       }
                       debugPrint(QStringLiteral("[api][config] saved"));
                       // Runs after the attempt to store, so a callback may normally read the new
                       // configuration from the store. It should prefer the model it is given,
                       // which is right even when the write threw.
                       if (success) success(model);
                     },
                 .done = reportUnreadable(path)});
}

// The caller supplies the version to compare, and the comparison is the provider's: an empty
// optional means there is nothing to offer, not that the check failed.
void RequestRepository::checkUpdateRequest(FailCallback fail,
                                           Receive<std::optional<UpdateModel>> success,
                                           const QString& version) const {
  const QString path = QStringLiteral("/api/check_update");
  request_.post(path, Json{{"version", text(version)}}, accountApiBaseUrl(),
                {.fail = std::move(fail),
                 .success = optionalRecordReader<UpdateModel>(std::move(success)),
                 .done = reportUnreadable(path)});
}

// The position is the JSON number 1 and cannot be chosen by the caller. A missing pop-up arrives
// through `success` as an empty optional, so `fail` is left for real errors.
void RequestRepository::popupRequest(FailCallback fail,
                                     Receive<std::optional<PopupModel>> success) const {
  const QString path = QStringLiteral("/api/advert");
  request_.post(path, Json{{"pos", 1}}, accountApiBaseUrl(),
                {.fail = std::move(fail),
                 .success = optionalRecordReader<PopupModel>(std::move(success)),
                 .done = reportUnreadable(path)});
}

void RequestRepository::getMessageRequest(FailCallback fail,
                                          Receive<QList<HomeMessageModel>> success,
                                          Receive<QList<HomeMessageModel>> done) const {
  // Each bulletin starts unread in this run (isRead false).
  postRecordList<HomeMessageModel>(request_, QStringLiteral("/api/bulletin"), ListShape::ListOrNull,
                                   std::move(fail), std::move(success), std::move(done));
}

// Unlike the bulletins, this call takes data of any shape: an object where a list was due gives no
// partners and still counts as a success.
void RequestRepository::getPatren(FailCallback fail, Receive<QList<HomePartnerModel>> success,
                                  Receive<QList<HomePartnerModel>> done) const {
  postRecordList<HomePartnerModel>(request_, QStringLiteral("/api/get_partner_info"),
                                   ListShape::Anything, std::move(fail), std::move(success),
                                   std::move(done));
}

// The three texts are sent without any check for blank or malformed input, which is left to the
// caller. The answer's data is ignored, so success means only that the provider accepted the post.
void RequestRepository::feedbackRequest(const QString& name, const QString& content,
                                        const QString& email, Notify success) const {
  const QString path = QStringLiteral("/api/feedback");
  const Json form{{"name", text(name)}, {"content", text(content)}, {"email", text(email)}};
  request_.post(path, form, accountApiBaseUrl(),
                {.fail = ignoredFail(),
                 .success =
                     [success = std::move(success)](const Json&) {
                       if (success) success();
                     },
                 .done = reportUnreadable(path)});
}

// The callback learns that the code was accepted but not what it brought. A caller that shows a
// balance has to ask for it again with getIpsNumberRequest.
void RequestRepository::exchangeCdkRequest(const QString& cdk, Notify success) const {
  const QString path = QStringLiteral("/user/exchange_ent_cdk_to_ip");
  request_.post(path, Json{{"cdk", text(cdk)}}, accountApiBaseUrl(),
                {.fail = ignoredFail(),
                 .success =
                     [success = std::move(success)](const Json&) {
                       if (success) success();
                     },
                 .done = reportUnreadable(path)});
}

void RequestRepository::checkIpRequest(FailCallback fail, bool isLoading,
                                       Receive<QString> success) const {
  const QString path = QStringLiteral("/api/check_ip");
  debugPrint(QStringLiteral("chek: apiCheckIp"));
  request_.post(path, Json::object(), accountApiBaseUrl(),
                {.fail = std::move(fail),
                 .isLoading = isLoading,
                 .success =
                     [success = std::move(success), path](const Json& data) {
                       // The field is read before the callback is tested, and `path` lets a
                       // reading error name the call. The callback thus runs only with a text that
                       // was really in the answer.
                       const QString ip = textField(data, "ip", path);
                       if (success) success(ip);
                     },
                 .done = reportUnreadable(path)});
}

// `sn` goes out exactly as the caller holds it, unlike in MianAddTodayListRequest, which deciphers
// it first. Callers must not swap the two forms.
void RequestRepository::returnIpRequest(const QString& ip, const QString& sn, FailCallback fail,
                                        Receive<Json> success) const {
  const QString path = QStringLiteral("/api/return_ip");
  request_.post(path, Json{{"ip", text(ip)}, {"sn", text(sn)}}, accountApiBaseUrl(),
                {.fail = std::move(fail),
                 .isLoading = true,
                 .success =
                     [success = std::move(success)](const Json& data) {
                       if (success) success(data);
                     },
                 .done = reportUnreadable(path)});
}

// Goes to the HTTP layer directly because the caller needs the whole answer object, "msg"
// included, where post() hands on only the data. `fail` is copied into both handlers, not moved,
// since either a transport error or an unusable answer may need it.
void RequestRepository::getStaticLineRequest(FailCallback fail, Receive<Json> answered) const {
  request_.http().request(
      QStringLiteral("/api/get_static_line"), Json::object(), accountApiBaseUrl(),
      [fail](int code, const QString& message) {
        if (fail) fail(code, message);
      },
      [fail, answered = std::move(answered)](const Json& answer) {
        // The answer comes as a JSON object or as its text; anything else
        // says nothing of the account's static IPs.
        const Json object = answer.is_string()
                                ? Json::parse(answer.get_ref<const std::string&>(), nullptr, false)
                                : answer;
        // Parsing is set not to throw: broken text gives a discarded value, which is no object
        // either. So the text {"ret_data": []} passes, while the texts [1] and oops, a number and
        // null all end in `fail`. Exactly one of the two callbacks is chosen for each answer.
        if (!object.is_object()) {
          const NetError error = NetError::unreadable();
          if (fail) fail(error.code, error.message);
          return;
        }
        if (answered) answered(object);
      });
}

}  // namespace kiv::ui
