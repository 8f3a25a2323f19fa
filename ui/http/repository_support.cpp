/*
 * Checks the shape of answer data and turns a mismatch into AnswerFormatError, which Request::post
 * catches when a success callback throws it and reports as an unreadable answer. The rest supplies
 * callbacks and debug lines for failures and left-out entries.
 */
#include "http/repository_support.h"

#include "utils/debug_console.h"

namespace kiv::ui::repository_support {

// An empty FailCallback would not do: Request::handleData shows the overlay for a refusal only
// when a callback is set.
FailCallback ignoredFail() {
  return [](int, const QString&) {};
}

// Given as `done`, this replaces the debug line that Request::post writes when no completion is
// set.
PostCompletion reportUnreadable(const QString& path) {
  return [path](const PostResult& result) {
    if (result.error) {
      debugPrint(QStringLiteral("[api] unusable answer path=") + path + QStringLiteral(" error=") +
                 *result.error);
    }
  };
}

void unexpectedShape(const QString& path, const char* expected) {
  throw AnswerFormatError(path.toStdString() + ": the data is not " + expected);
}

int integerField(const Json& data, const char* key, const QString& path) {
  if (!data.is_object()) unexpectedShape(path, "a map");
  const auto it = data.find(key);
  // A float such as 1.0 or the text "1" is refused, not converted.
  if (it == data.end() || !it->is_number_integer()) {
    unexpectedShape(path, (std::string("a map with the integer \"") + key + "\"").c_str());
  }
  return it->get<int>();
}

QString textField(const Json& data, const char* key, const QString& path) {
  if (!data.is_object()) unexpectedShape(path, "a map");
  const auto it = data.find(key);
  if (it == data.end() || !it->is_string()) {
    unexpectedShape(path, (std::string("a map with the text \"") + key + "\"").c_str());
  }
  return QString::fromStdString(it->get_ref<const std::string&>());
}

void logLeftOut(const QString& path, qsizetype index, const std::exception& error) {
  debugPrint(QStringLiteral("[api] entry left out path=") + path + QStringLiteral(" index=") +
             QString::number(index) + QStringLiteral(" error=") + QString::fromUtf8(error.what()));
}

// An empty list does not count as empty data.
bool isEmptyData(const Json& data) {
  return data.is_null() || (data.is_string() && data.get_ref<const std::string&>().empty()) ||
         (data.is_object() && data.empty());
}

}  // namespace kiv::ui::repository_support
