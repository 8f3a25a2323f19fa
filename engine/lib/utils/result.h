#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kiv::engine {

// An operation's failure, carried as the text that callers log or answer.
struct Error {
  std::string text;
};

// A value or an Error. Engine code returns errors as values rather than
// throwing them on its hot paths.
template <class T>
class Result {
 public:
  // An empty failure, so that results can wait in containers and parallel groups.
  Result() = default;
  Result(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 1; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<1>(state_); }
  T&& value() && { return std::get<1>(std::move(state_)); }
  const T& value() const& { return std::get<1>(state_); }
  const std::string& error() const { return std::get<0>(state_).text; }

 private:
  std::variant<Error, T> state_;
};

// A failure or nothing: for operations without a result value.
class Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error.text)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return *error_; }

 private:
  std::optional<std::string> error_;
};

}  // namespace kiv::engine
