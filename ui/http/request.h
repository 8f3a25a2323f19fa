#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

#include "model/model_json.h"

namespace kiv::ui {

class Effects;
class HttpRequest;

using FailCallback = std::function<void(int code, const QString& message)>;

// A list answer: the entries that could be read and how many could not (each
// left out with a debug line).
template <typename Record>
struct ListAnswer {
  QList<Record> records;
  int leftOut = 0;
};
using SuccessCallback = std::function<void(const Json& payload)>;

// The answer is not an envelope this layer can read: not a JSON object, a
// `code` that is not an integer, or a failure without a text `msg`.
class AnswerFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a caller that waits for a post gets: the payload that the envelope
// rules give without callbacks (null after a failure), or the error raised
// while the answer was handled (then neither `success` nor `fail` ran to its
// end).
struct PostResult {
  Json payload;
  std::optional<QString> error;
};
using PostCompletion = std::function<void(const PostResult& result)>;

struct PostOptions {
  FailCallback fail{};
  // Shows the loading indicator until the answer or the failure arrives.
  bool isLoading = false;
  SuccessCallback success{};
  // Runs last, after `success` or `fail`.
  PostCompletion done{};
  // A success must carry "data" (or "ret_data"), null allowed: a list call
  // can't tell an answer without one from an empty list.
  bool requireData = false;
  // The error overlay shows every failure, an unclassified one (a refused
  // or broken connection) too: the customer is waiting for this answer.
  bool reportEveryFailure = false;
};

// A request with the answer envelope, the loading indicator and the error
// overlay on top of HttpRequest:
//
//   request.post("/api/login", form, accountApiBaseUrl(),
//                {.fail = onFail, .isLoading = true, .success = onPayload});
//
// `success` receives the envelope's payload (`ret_data`, else `data`) when
// handleData's rules say so, `fail` a transport failure or a provider error.
// An answer that can't be read (not an envelope, or a payload of a shape the
// success callback refuses with AnswerFormatError or ModelReadError) is a
// failure too: `fail` gets NetError::kUnreadable with "Data parsing error",
// and the error overlay shows it unless the path is a quiet one.
class Request {
 public:
  Request(const HttpRequest& http, Effects& effects) : http_(http), effects_(effects) {}

  const HttpRequest& http() const { return http_; }

  void post(const QString& path, const Json& parameters, const QString& baseUrl,
            PostOptions options = {}) const;

  // Applies the envelope rules to an answer (a JSON value or a JSON text) and
  // gives the payload, or null. A refusal with a `fail` callback also shows
  // the error overlay. Throws AnswerFormatError for an answer it can't read.
  Json handleData(const Json& answer, const QString& path, const SuccessCallback& success = {},
                  const FailCallback& fail = {}, bool requireData = false) const;

  // "\n-" + the text after the path's last "/" + "-": names the failing call
  // under an error message.
  static QString pathSuffix(const QString& path);
  // The calls whose callers report failures themselves: no error overlay.
  static bool isQuietPath(const QString& path);

 private:
  // An answer that can't be read: a failure of its own, never silence.
  void reportUnreadable(const QString& path, const QString& reason, const FailCallback& fail) const;

  const HttpRequest& http_;
  Effects& effects_;
};

}  // namespace kiv::ui
