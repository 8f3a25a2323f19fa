// The rewrite of an absolute-URI request line into origin form, and of a
// plain request's Connection headers into "Connection: close", applied to
// the head of every plain HTTP proxy connection.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Proxy/http_rewrite.h"
#include "fuzz_check.h"
#include "lib/utils/https5.h"

namespace {

using namespace kiv::engine::proxy;

bool startsWithWordAndBlank(std::string_view bytes, std::string_view word) {
  if (bytes.size() <= word.size() || bytes[word.size()] != ' ') return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(bytes[i])) != word[i]) return false;
  }
  return true;
}

void checkRewrite(std::string_view bytes, const std::optional<std::string>& rewritten,
                  std::string_view word) {
  if (!rewritten) return;
  FUZZ_CHECK(startsWithWordAndBlank(bytes, word));
  const std::string& out = *rewritten;
  // The method word and blank stay as written; the target becomes a path.
  FUZZ_CHECK(out.compare(0, word.size() + 1, bytes.substr(0, word.size() + 1)) == 0);
  FUZZ_CHECK(out.size() > word.size() + 1 && out[word.size() + 1] == '/');
  // At least "http://" goes, and at most a "/" comes in its place.
  FUZZ_CHECK(out.size() + 6 <= bytes.size());
  // An origin-form line is left alone.
  FUZZ_CHECK(rewriteAbsoluteRequest(out) == out);
}

// A whole head keeps its end and gains "Connection: close", once.
void checkConnectionClose(std::string_view bytes) {
  const std::size_t headEnd = kiv::engine::headLength(bytes);
  if (headEnd == std::string_view::npos) return;
  const std::string out = withConnectionClose(bytes.substr(0, headEnd));
  FUZZ_CHECK(kiv::engine::headLength(out) == out.size());
  FUZZ_CHECK(out.find("Connection: close") != std::string::npos);
  FUZZ_CHECK(withConnectionClose(out) == out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kiv::fuzz::asText(data, size);
  const auto get = SetHttpGet(bytes);
  const auto post = SetHttpPOST(bytes);
  const auto options = SetHttpOPTIONS(bytes);
  checkRewrite(bytes, get, "GET");
  checkRewrite(bytes, post, "POST");
  checkRewrite(bytes, options, "OPTIONS");
  // At most one method word can start the bytes.
  FUZZ_CHECK(get.has_value() + post.has_value() + options.has_value() <= 1);
  const std::string chosen = rewriteAbsoluteRequest(bytes);
  if (get) FUZZ_CHECK(chosen == *get);
  if (post) FUZZ_CHECK(chosen == *post);
  if (options) FUZZ_CHECK(chosen == *options);
  if (!get && !post && !options) FUZZ_CHECK(chosen == bytes);
  checkConnectionClose(bytes);
  return 0;
}
