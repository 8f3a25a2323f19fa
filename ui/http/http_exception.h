#pragma once

#include <QNetworkReply>
#include <QString>

namespace kiv::ui {

// A transport failure as the request layer reports it: a code and its
// message in the current language.
struct NetError {
  int code = 0;
  QString message;

  static constexpr int kErrorStatus = 1000;  // the server answered with an error status
  static constexpr int kTimeout = 1004;      // connect or receive time-out
  static constexpr int kCancelled = 1005;    // the request was cancelled
  static constexpr int kUnreadable = 1006;   // an answer came that could not be read
  static constexpr int kUnknown = 9999;      // anything else, a refused connection included

  // The failures that the callers repeat: nothing came back in time.
  static bool isTimeout(int code) { return code == kTimeout; }
  // "Data parsing error": the answer's shape is not what the call expects.
  static NetError unreadable();
};

// A transport failure with what is known of how far the request got: whether
// it was written to the server (who may then have acted on it).
struct NetFailure {
  NetError error;
  bool requestSent = false;
};

// What went wrong below HTTP: the reply's error, and whether our own connect
// time-out aborted it (Qt reports that abort as a cancellation).
struct TransportFailure {
  QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
  bool connectTimedOut = false;
};

class HttpError {
 public:
  static NetError handleException(const TransportFailure& failure);
};

}  // namespace kiv::ui
