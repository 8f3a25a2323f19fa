#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <variant>

#include "lib/utils/lenient_json.h"

// A record's JSON form as one table of (key, member), in the form's key
// order: the same table reads the record (lenient::Reader's rules, keys
// matched without regard to case) and writes it.
namespace kiv::engine::proxy {

template <class Record>
struct Field {
  const char* key;
  std::variant<std::string Record::*, std::int64_t Record::*, int Record::*, bool Record::*> member;
};

template <class Record, class Fields>
void readRecord(const lenient::Json& j, Record& record, const Fields& fields, lenient::Reader& r) {
  if (j.is_null()) return;
  if (!j.is_object()) {
    r.fail();
    return;
  }
  for (const auto& item : j.items()) {
    const std::string folded = lenient::foldedKey(item.key());
    const lenient::Json& value = item.value();
    for (const auto& field : fields) {
      if (folded != field.key) continue;
      std::visit(
          [&](auto member) {
            auto& out = record.*member;
            if constexpr (std::is_same_v<std::decay_t<decltype(out)>, std::string>) {
              r.text(value, out);
            } else if constexpr (std::is_same_v<std::decay_t<decltype(out)>, bool>) {
              r.boolean(value, out);
            } else {
              r.integer(value, out);
            }
          },
          field.member);
      break;
    }
  }
}

template <class Record, class Fields>
nlohmann::ordered_json writeRecord(const Record& record, const Fields& fields) {
  nlohmann::ordered_json j;
  for (const auto& field : fields) {
    std::visit([&](auto member) { j[field.key] = record.*member; }, field.member);
  }
  return j;
}

}  // namespace kiv::engine::proxy
