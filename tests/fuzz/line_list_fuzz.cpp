// The line-resource API's answer to an extraction: the line list reader, and
// the HTML-safe JSON in which the engine reports and lists what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Proxy/records.h"
#include "fuzz_check.h"
#include "lib/utils/go_text.h"

namespace {

using namespace kiv::engine;
using namespace kiv::engine::proxy;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(kiv::fuzz::asText(data, size));
  std::string error;
  const auto response = readHttpResponseLine(text, error);
  if (!response) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  // The report and the today list are written from what was read; reading
  // that text again gives the same lines.
  const std::string written = htmlSafeJson(toJson(*response));
  FUZZ_CHECK(written.find_first_of("<>&") == std::string::npos);
  std::string againError;
  const auto again = readHttpResponseLine(written, againError);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(htmlSafeJson(toJson(*again)) == written);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const IpInfo& info : response->Data) list.push_back(toJson(info));
  FUZZ_CHECK(htmlSafeJson(list).find_first_of("<>&") == std::string::npos);
  return 0;
}
