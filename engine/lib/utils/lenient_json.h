#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// Reading records the way the provider's texts have always been read: keys
// match without regard to case, unknown keys and nulls are passed over, and
// a value of another JSON type in a text, number or bool field fails the
// whole text.
namespace kiv::engine::lenient {

using Json = nlohmann::json;

// Tracks whether every field read so far had an acceptable type.
class Reader {
 public:
  void text(const Json& value, std::string& out);
  void integer(const Json& value, std::int64_t& out);
  void integer(const Json& value, int& out);
  void boolean(const Json& value, bool& out);
  void fail() { ok_ = false; }
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
};

// The key lower-cased (ASCII), for matching against field names.
std::string foldedKey(const std::string& key);

// Parses JSON text; nothing on a syntax error (with the error's text).
bool parse(const std::string& text, Json& out, std::string& error);

}  // namespace kiv::engine::lenient
