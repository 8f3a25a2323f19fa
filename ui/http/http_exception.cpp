#include "http/http_exception.h"

#include "lang/tr.h"

namespace kiv::ui {

NetError NetError::unreadable() { return {kUnreadable, trKey("Data parsing error")}; }

NetError HttpError::handleException(const TransportFailure& failure) {
  if (failure.connectTimedOut || failure.error == QNetworkReply::TimeoutError) {
    return {NetError::kTimeout, trKey("Connection timed out!")};
  }
  if (failure.error == QNetworkReply::OperationCanceledError) {
    return {NetError::kCancelled, trKey("cancel the request")};
  }
  // Every HTTP status is an answer, so an error status never gets here; a
  // refused or broken connection, a TLS refusal and the rest all do. What
  // the customer can do about any of them is look at the network, so that
  // is what the message says.
  return {NetError::kUnknown, trKey("Network exception, please check your network!")};
}

}  // namespace kiv::ui
