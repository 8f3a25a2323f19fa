// The "data" field of a today-list batch binding, which any local program can
// post to the control API: the line list reader, and the HTML-safe JSON of
// what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Proxy/records.h"
#include "fuzz_check.h"
#include "lib/utils/go_text.h"

namespace {

using namespace kiv::engine;
using namespace kiv::engine::proxy;

std::string written(const std::vector<LineInfo>& lines) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const LineInfo& line : lines) list.push_back(toJson(line));
  return htmlSafeJson(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(kiv::fuzz::asText(data, size));
  std::string error;
  const auto lines = readLineInfoList(text, error);
  if (!lines) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const std::string once = written(*lines);
  FUZZ_CHECK(once.find_first_of("<>&") == std::string::npos);
  std::string againError;
  const auto again = readLineInfoList(once, againError);
  FUZZ_CHECK(again.has_value() && again->size() == lines->size());
  FUZZ_CHECK(written(*again) == once);
  return 0;
}
