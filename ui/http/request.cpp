/*
 * Sends a request through HttpRequest and sorts the outcome into success, provider refusal,
 * transport failure or unreadable answer. A transport failure goes to post's onError; an answer
 * goes to onSuccess, where handleData applies the envelope rules and throws for what it can't
 * read. Both handlers take down the loading indicator before they run the caller's callbacks, and
 * both end in `finish`, which runs `done`.
 */
#include "http/request.h"

#include <exception>
#include <memory>

#include "common/effects.h"
#include "http/http_exception.h"
#include "http/http_request.h"
#include "model/model_json.h"
#include "utils/debug_console.h"

namespace kiv::ui {
namespace {

constexpr char kBatchPath[] = "/api/add_today_list_batch";
constexpr char kBatchTag[] = "[api][add_today_list_batch]";

// A value that is not a text is taken as decoded already.
Json decoded(const Json& answer) {
  if (!answer.is_string()) return answer;
  Json value = Json::parse(answer.get_ref<const std::string&>(), nullptr, false);
  if (value.is_discarded()) throw AnswerFormatError("the answer is not JSON");
  return value;
}

const Json* field(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// payloadOf returns a reference to this null, so it has to outlive the call; a local would dangle.
const Json kNull(nullptr);

// `ret_data` when it holds a value, else `data` (null when absent).
const Json& payloadOf(const Json& envelope) {
  const Json* retData = field(envelope, "ret_data");
  // A null "ret_data" falls through: {"ret_data": null, "data": 5} gives 5.
  if (retData != nullptr && !retData->is_null()) return *retData;
  const Json* data = field(envelope, "data");
  return data != nullptr ? *data : kNull;
}

void batchLine(const QString& text) { debugPrint(QLatin1String(kBatchTag) + text); }

void logBatchAnswer(const QString& baseUrl, const QString& path, const Json& parameters,
                    const Json& answer) {
  try {
    batchLine(QStringLiteral(" domain=") + baseUrl + QStringLiteral(" url=") +
              HttpRequest::joinedUrl(baseUrl, path));
    batchLine(QStringLiteral(" params=") + maskedFormText(parameters));
    batchLine(QStringLiteral(" raw=") + debugText(answer));
    // Parsed separately from handleData, so an answer that handleData will refuse is logged too.
    Json envelope =
        Json::parse(answer.is_string() ? answer.get<std::string>() : answer.dump(), nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object()) {
      batchLine(QStringLiteral(" parsed=<invalid json>"));
      return;
    }
    // Presence alone decides here, unlike in payloadOf: a null "ret_data" is the one logged even
    // when "data" holds a value.
    const Json* payload = field(envelope, "ret_data");
    if (payload == nullptr) payload = field(envelope, "data");
    batchLine(QStringLiteral(" parsed code=") + debugText(field(envelope, "code")) +
              QStringLiteral(" msg=") + debugText(field(envelope, "msg")) +
              QStringLiteral(" data=") + debugText(payload));
  } catch (const std::exception&) {
    // A debug line that can't be written is not worth failing the request.
  }
}

}  // namespace

// "/api/login" gives "\n-login-". Without a slash lastIndexOf is -1, so mid(0) keeps the whole
// path.
QString Request::pathSuffix(const QString& path) {
  return QStringLiteral("\n-") + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) +
         QStringLiteral("-");
}

// Called from post's catch blocks, so `fail` may run here after `success` has started and thrown.
void Request::reportUnreadable(const QString& path, const QString& reason,
                               const FailCallback& fail) const {
  debugPrint(QStringLiteral("[http] unreadable answer path=") + path + QStringLiteral(" error=") +
             reason);
  const NetError error = NetError::unreadable();
  if (fail) fail(error.code, error.message);
  if (!isQuietPath(path)) effects_.showErrorOverlay(error.message + pathSuffix(path));
}

bool Request::isQuietPath(const QString& path) {
  return path == QLatin1String("/api/batch_set_port_session") ||
         path == QLatin1String("/api/check_port_status") ||
         path == QLatin1String("/v2/get_line_list");
}

Json Request::handleData(const Json& answer, const QString& path, const SuccessCallback& success,
                         const FailCallback& fail, bool requireData) const {
  // Returns the payload whether or not a callback is set, which lets post call handleData again
  // just for the value.
  const auto succeed = [&success](const Json& payload) {
    if (success) success(payload);
    return payload;
  };
  if (answer.is_null()) return succeed(Json(nullptr));

  // A line list holds a thousand records: the answer is read in place,
  // and only the payload handed back is copied.
  Json parsed;
  if (answer.is_string()) parsed = decoded(answer);
  // `parsed` must outlive `envelope`, `r` and `payload`, which may all refer into it.
  const Json& envelope = answer.is_string() ? parsed : answer;
  if (!envelope.is_object()) throw AnswerFormatError("the answer is not a JSON object");
  const Json* codeValue = field(envelope, "code");
  if (codeValue == nullptr || !codeValue->is_number_integer()) {
    throw AnswerFormatError("the answer's code is not an integer");
  }
  const auto code = codeValue->get<long long>();
  const Json* retData = field(envelope, "ret_data");
  // `r` is strictly "ret_data" and never falls back to "data"; some of the special codes below
  // hand it out, while code 0 uses `payload`.
  const Json& r = retData != nullptr ? *retData : kNull;
  const Json& payload = payloadOf(envelope);
  const auto is = [&path](const char* candidate) { return path == QLatin1String(candidate); };
  // Tests for the key, not its value: {"code": 0, "data": null} passes and {"code": 0} throws.
  if (code == 0 && requireData && retData == nullptr && field(envelope, "data") == nullptr) {
    throw AnswerFormatError("the answer carries no data");
  }

  // The per-path codes must be settled before the general failure handling, which would read `msg`
  // and call `fail`. The rules that test `success` apply only with a callback: without one, code 1
  // of this path goes on to the failure handling.
  if (is("/api/google_login_status") && code == 1 && success) return succeed(r);
  if (is("/api/check_update") && success && (code == 2 || code == 3)) {
    succeed(Json(nullptr));
    return Json(nullptr);
  }
  if (is("/api/check_update") && success && code == 1) return succeed(r);
  if (code == 0) return succeed(payload);
  if (code == -1 && is("/api/check_ip")) return succeed(r);
  // Ends quietly: neither callback runs and the caller gets null.
  if (code == -1 && is("/api/get_flow_balance")) return Json(nullptr);
  if (code == -1 && is("/api/advert")) {
    succeed(Json(nullptr));
    return Json(nullptr);
  }
  if (code == 1 && is("/api/logout")) return Json(nullptr);
  if (code == 1 && is("/user/exchange_ent_cdk_to_ip")) {
    succeed(Json(nullptr));
    return Json(nullptr);
  }
  if (code == -1 && is("/api/google_login_status")) return Json(nullptr);

  // Any code still left is a refusal and must carry a text `msg`, which is checked even when no
  // `fail` is set.
  const Json* msgValue = field(envelope, "msg");
  if (msgValue == nullptr || !msgValue->is_string()) {
    throw AnswerFormatError("the failure's msg is not a text");
  }
  const QString message = QString::fromStdString(msgValue->get_ref<const std::string&>());
  if (fail) {
    fail(static_cast<int>(code), message);
    if (!isQuietPath(path)) effects_.showErrorOverlay(message + pathSuffix(path));
  }
  return Json(nullptr);
}

void Request::post(const QString& path, const Json& parameters, const QString& baseUrl,
                   PostOptions options) const {
  if (options.isLoading) effects_.showLoading();
  // The options are moved from here on, so nothing below may read `options`. Both handlers share
  // the one copy, which keeps the callbacks alive until the answer arrives.
  auto shared = std::make_shared<const PostOptions>(std::move(options));

  const auto finish = [shared](PostResult result) {
    if (shared->done) {
      shared->done(result);
    } else if (result.error) {
      debugPrint(QStringLiteral("[http] unreadable answer: ") + *result.error);
    }
  };

  auto onError = [this, shared, path, baseUrl, finish](int code, const QString& message) {
    if (shared->isLoading) effects_.dismissLoading();
    if (shared->fail) shared->fail(code, message);
    if (path == QLatin1String(kBatchPath)) {
      batchLine(QStringLiteral(" http fail domain=") + baseUrl + QStringLiteral(" url=") +
                HttpRequest::joinedUrl(baseUrl, path) + QStringLiteral(" code=") +
                QString::number(code) + QStringLiteral(" msg=") + message);
    }
    // An unclassified failure stays off the overlay unless reportEveryFailure is set; a quiet path
    // shows none even then. A time-out appears without the path suffix.
    if (!isQuietPath(path) && (code != NetError::kUnknown || shared->reportEveryFailure)) {
      effects_.showErrorOverlay(code == NetError::kTimeout ? message : message + pathSuffix(path));
    }
    // handleData turns a null answer into a null payload, so `done` sees no error after a
    // transport failure; only `fail` tells it apart.
    finish({handleData(Json(nullptr), path), std::nullopt});
  };

  auto onSuccess = [this, shared, path, baseUrl, parameters, finish](const Json& answer) {
    // Logged before handling, so the raw answer is on record even if handleData throws.
    if (path == QLatin1String(kBatchPath)) logBatchAnswer(baseUrl, path, parameters, answer);
    if (shared->isLoading) effects_.dismissLoading();
    PostResult result;
    try {
      // The first call runs the callbacks; the second has none, so they don't run twice, and gives
      // the payload for `done`.
      handleData(answer, path, shared->success, shared->fail, shared->requireData);
      result.payload = handleData(answer, path, {}, {}, shared->requireData);
    } catch (const AnswerFormatError& e) {
      result = {Json(nullptr), QString::fromUtf8(e.what())};
      reportUnreadable(path, *result.error, shared->fail);
    } catch (const ModelReadError& e) {
      result = {Json(nullptr), QString::fromUtf8(e.what())};
      reportUnreadable(path, *result.error, shared->fail);
    } catch (const std::exception& e) {
      // Other exceptions reach `done` alone, or the debug line in `finish` when there is none.
      result = {Json(nullptr), QString::fromUtf8(e.what())};
    }
    finish(result);
  };

  http_.request(path, parameters, baseUrl, std::move(onError), std::move(onSuccess));
}

}  // namespace kiv::ui
