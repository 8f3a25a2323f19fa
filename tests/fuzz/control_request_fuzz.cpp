// The control server's request path up to the route handlers: raw bytes from
// a local connection through Beast's request parser (one message after the
// other, as a keep-alive connection sends them) into a ControlRequest, and
// everything a handler reads from it.
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lib/control_server.h"
#include "lib/utils/go_text.h"

namespace {

using namespace kiv::engine;

// As the control server reads: batch bindings of a whole port range arrive
// as one form field.
constexpr std::uint64_t kBodyLimit = 64 * 1024 * 1024;
// A connection's requests are served one after the other; a few are enough.
constexpr int kMostRequests = 8;

void readAsHandlersDo(const ControlRequest& request) {
  FUZZ_CHECK(request.path().find('?') == std::string::npos);
  FUZZ_CHECK(request.method() == std::string(request.message().method_string()));
  // Every method's body is read as a form; no body, no fields.
  if (request.message().body().empty()) FUZZ_CHECK(request.form().empty());
  // The fields every route reads, as texts and as numbers.
  for (const char* name : {"port", "sn", "server", "area", "data", "balance", "num", "tag"}) {
    (void)numberOrZero(request.form().value(name));
    (void)numberOrZero(request.query().value(name, "1"));
  }
  (void)request.header("Content-Type");
  (void)request.header("User-Agent");
  FUZZ_CHECK(!request.clientIp().empty());
  FUZZ_CHECK(request.remoteAddress() == "127.0.0.1:40000");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = kiv::fuzz::asText(data, size);
  const tcp::endpoint remote(boost::asio::ip::address_v4::loopback(), 40000);
  for (int served = 0; served < kMostRequests && !rest.empty(); ++served) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    parser.eager(true);
    // All the bytes there are, in one piece, as the server's read hands them
    // over. The parser asks for more only when these end mid-request, and must
    // then be given more than it had, which never comes here.
    boost::system::error_code error;
    const std::size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
    FUZZ_CHECK(used <= rest.size());
    // An incomplete or malformed request ends the connection, as in the server.
    if (error || !parser.is_done()) return 0;
    rest.remove_prefix(used);
    const bool keepAlive = parser.get().keep_alive();
    ControlRequest request(parser.release(), remote);
    readAsHandlersDo(request);
    if (!keepAlive) return 0;
  }
  return 0;
}
