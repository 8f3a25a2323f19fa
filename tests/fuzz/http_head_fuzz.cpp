// The HTTP side of a local proxy port: the method sniff on the first bytes,
// the head reader, its header lookup, the default port of a target and where
// a plain request's body ends.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lib/utils/http_framing.h"
#include "lib/utils/https5.h"

namespace {

using namespace kiv::engine;

// The longest method word ("CONNECT", "OPTIONS").
constexpr std::size_t kLongestMethod = 7;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void checkDefaultPort(std::string_view host, std::string_view method) {
  const std::string withPort = addPortIfNot(std::string(host), method);
  const std::string port = method == "CONNECT" ? ":443" : ":80";
  FUZZ_CHECK(withPort == host || withPort == std::string(host) + port);
  FUZZ_CHECK(addPortIfNot(withPort, method) == withPort);
}

void checkHeader(const HTTPRequest& request, std::string_view name) {
  const std::string value = request.getHeader(name);
  if (value.empty()) return;
  FUZZ_CHECK(value.front() != ' ' && value.back() != ' ');
  FUZZ_CHECK(value.find("\r\n") == std::string::npos);
  FUZZ_CHECK(request.HeadBuf.find(value) != std::string::npos);
}

void checkHead(std::string_view bytes) {
  const HeadOutcome outcome = parseHttpHead(std::string(bytes));
  if (!outcome.request) {
    FUZZ_CHECK(!outcome.request.error().empty());
    if (bytes.find('\n') == std::string_view::npos) FUZZ_CHECK(outcome.closeConnection);
    return;
  }
  FUZZ_CHECK(!outcome.closeConnection);
  const HTTPRequest& request = outcome.request.value();
  FUZZ_CHECK(request.HeadBuf == bytes);
  FUZZ_CHECK(!request.Method.empty() && request.Method == upper(request.Method));
  FUZZ_CHECK(!request.hostOrURL.empty());
  for (char c : request.Method + request.hostOrURL) FUZZ_CHECK(!isBlank(c));
  FUZZ_CHECK(!request.IsSNI);
  if (request.Method == "CONNECT") {
    FUZZ_CHECK(request.URL.empty());
    FUZZ_CHECK(request.Host == addPortIfNot(request.hostOrURL, "CONNECT"));
  }
  checkHeader(request, "host");
  checkHeader(request, "Proxy-Authorization");
  // A header name taken from the head itself: the word before its last colon.
  const std::size_t colon = bytes.rfind(':');
  if (colon != std::string_view::npos) {
    const std::size_t start = bytes.find_last_of("\r\n", colon);
    checkHeader(request, bytes.substr(start == std::string_view::npos ? 0 : start + 1,
                                      colon - (start == std::string_view::npos ? 0 : start + 1)));
  }
}

// Where a body ends does not depend on how its bytes arrive.
void checkBodyFraming(std::string_view bytes) {
  const std::size_t headEnd = headLength(bytes);
  if (headEnd == std::string_view::npos) return;
  const std::string_view head = bytes.substr(0, headEnd);
  const std::string_view rest = bytes.substr(headEnd);
  BodyFraming whole = BodyFraming::of(head);
  const std::size_t taken = whole.take(rest);
  FUZZ_CHECK(taken <= rest.size());
  FUZZ_CHECK(whole.complete() || whole.failed() || taken == rest.size());
  FUZZ_CHECK(whole.take(rest.substr(taken)) == 0 || (!whole.complete() && !whole.failed()));
  BodyFraming byteByByte = BodyFraming::of(head);
  std::size_t takenOneByOne = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) takenOneByOne += byteByByte.take(rest.substr(i, 1));
  FUZZ_CHECK(takenOneByOne == taken);
  FUZZ_CHECK(byteByByte.complete() == whole.complete() && byteByByte.failed() == whole.failed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = kiv::fuzz::asText(data, size);
  // The sniff looks at the method word only.
  FUZZ_CHECK(IsHTTP(bytes) == IsHTTP(bytes.substr(0, kLongestMethod)));
  checkHead(bytes);
  checkBodyFraming(bytes);
  const auto [first, rest] = kiv::fuzz::splitFirstLine(bytes);
  checkDefaultPort(first, "CONNECT");
  checkDefaultPort(rest, "GET");
  return 0;
}
