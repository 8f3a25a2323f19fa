/*
 * Serves two tools. The port check fetches a caller's address through the engine's own SOCKS5
 * listener, so success shows that the whole path carries traffic, not merely that the port is
 * open. The user-agent route reads a list of browser:count items and builds numbered random texts
 * from it. Both report bad input in the reply's code and close their log on each path.
 */
#include "Proxy/routes_tools.h"

#include <boost/url/parse.hpp>

#include <algorithm>

#include "Proxy/route_log.h"
#include "Proxy/user_agents.h"
#include "lib/lib.h"
#include "lib/utils/go_text.h"
#include "lib/utils/host_port.h"
#include "lib/utils/http_client.h"
#include "socks/client.h"

namespace kiv::engine::proxy {
namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Used twice: as the upper limit of one item's count and as the limit of the whole list.
constexpr std::int64_t kMaxUserAgents = 10000;

// True for an absolute http:// or https:// address with a host.
bool isWebAddress(const std::string& url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return false;
  const auto scheme = parsed->scheme();
  return (scheme == "http" || scheme == "https") && !parsed->host_address().empty();
}

}  // namespace

awaitable<void> CheckPortStatus(ControlExchange& exchange) {
  RouteLog log("check_port_status", exchange.request);
  const std::string port = exchange.request.form().value("port");
  const std::string checkUrl = exchange.request.form().value("check_url");
  // Holds exchange, port and log by reference and is itself a coroutine, so it must be awaited at
  // once, while those locals and its error argument still exist.
  auto fail = [&](const std::string& error) -> awaitable<void> {
    co_await exchange.reply(JsonReturn(1, port, error));
    log.end(" reason=http_error port=" + port);
  };
  if (!isWebAddress(checkUrl)) {
    co_await fail("Get " + quoteText(checkUrl) +
                  ": check_url must be an absolute http:// or https:// address");
    co_return;
  }
  HttpExchange request;
  request.url = checkUrl;
  request.limit = std::chrono::seconds(5);
  const socks::Dialer dialer =
      socks::NewSocks5("tcp", "127.0.0.1:" + port, std::nullopt, socks::kStandardVersion);
  // The dialer is captured by value because the connector moves into performHttp along with the
  // request.
  request.connector = [dialer](std::string host, std::string targetPort,
                               DescriptorLease& descriptor) {
    // An IPv6 host may come in brackets: "[::1]" becomes "::1" before it is joined with the port.
    // The size test makes sure that something is left between the brackets.
    const bool bracketed = host.size() > 2 && host.front() == '[';
    const std::string bare = bracketed ? host.substr(1, host.size() - 2) : host;
    return socks::Dial(dialer, "tcp", joinHostPort(bare, targetPort), descriptor);
  };
  auto body = co_await performHttp(std::move(request));
  if (!body) {
    co_await fail(body.error());
    co_return;
  }
  co_await exchange.reply(JsonReturn(0, port, body.value()));
  log.end(" reason=success port=" + port);
}

// The tag is a "-"-separated list of browser:count items. The default "chrome:50-firefox:50" gives
// ids 1 to 50 for chrome and 51 to 100 for firefox.
awaitable<void> CreateUserAgent(ControlExchange& exchange) {
  RouteLog log("create_useragent", exchange.request);
  const std::string tag = exchange.request.form().value("tag", "chrome:50-firefox:50");
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::int64_t id = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = tag.find('-', start);
    const std::string item =
        tag.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    const std::size_t colon = item.find(':');
    // One item without a colon ends the whole request and drops the texts made so far. A trailing
    // "-" does this too, since "chrome:5-" ends in an empty item.
    if (colon == std::string::npos) {
      co_await exchange.reply(JsonReturn(-1, "PARAMETER_ERROR"));
      log.end(" count=0");
      co_return;
    }
    const std::string word = item.substr(0, colon);
    // Takes the text between the first and second colon: "chrome:5:x" gives "5". Without a second
    // colon the length is very large and substr stops at the end of the item.
    const std::string countText = item.substr(colon + 1, item.find(':', colon + 1) - colon - 1);
    // A negative count adds nothing; counts are bounded so that one request
    // can't exhaust memory.
    const std::int64_t count = std::clamp<std::int64_t>(numberOrZero(countText), 0, kMaxUserAgents);
    const std::int64_t end = id + count;
    std::string browser;
    if (word == "chrome" || word == "firefox" || word == "safari") browser = word;
    if (word == "ie") browser = "internet-explorer";
    if (word == "random") browser = "random";
    if (!browser.empty()) {
      // The size test limits all items together: "chrome:9000-firefox:9000" gives 9000 chrome
      // texts and 1000 firefox texts.
      while (id < end && static_cast<std::int64_t>(list.size()) < kMaxUserAgents) {
        ++id;
        const std::string text = randomUserAgent(browser);
        std::string itemTag = word;
        // A random text is tagged by the browser name found in it, Chrome before Firefox; a text
        // with neither is tagged "ie".
        if (word == "random") {
          itemTag = text.find("Chrome") != std::string::npos    ? "chrome"
                    : text.find("Firefox") != std::string::npos ? "firefox"
                                                                : "ie";
        }
        list.push_back({{"id", id}, {"tag", itemTag}, {"user_agent", text}});
      }
    }
    // Ids advance by the full count even when an item added nothing. In "opera:3-chrome:2" the
    // unknown word uses up ids 1 to 3, and the chrome texts get 4 and 5.
    id = end;
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  const std::size_t count = list.size();
  co_await exchange.reply(JsonReturn(0, "crate user agent success", list));
  log.end(" count=" + std::to_string(count));
}

}  // namespace kiv::engine::proxy
