/*
 * Serves one accepted SOCKS connection from greeting to close. Session::serve runs negotiate
 * against a time limit; negotiate answers and logs refusals itself and returns a Handshake whose
 * next field says whether to close, hold or connect. For a connect, serve either answers the
 * IP-information host itself as a charge, or dials the target and relays. The fault setting taken
 * at the start steers the whole connection, except that a held greeting reads it afresh on
 * release.
 */
#include "socks_session.h"

#include <boost/algorithm/string/predicate.hpp>

#include <chrono>
#include <variant>

#include "account_day.h"
#include "relay.h"
#include "request_log.h"
#include "socks_server_handshake.h"
#include "standin_controls.h"
#include "target_connect.h"

namespace kiv::standin {
namespace {

using namespace std::chrono_literals;

// A client that has not finished its handshake by then is not going to.
constexpr auto kHandshakeLimit = 30s;
constexpr std::uint16_t kIpInfoPort = 80;
// About the longest a greeting stays held after the setting has changed.
constexpr auto kHeldPollInterval = 10ms;

// How a handshake ended.
enum class Next {
  Close,    // answered (or broken) and logged; nothing more to do
  Stall,    // the stall fault: hold the connection without answering
  Connect,  // a CONNECT request passed every check
};

// Starts as Close, so an early return from negotiate ends the connection. The fields are filled as
// messages arrive, so a log entry shows how far the client came.
struct Handshake {
  Next next = Next::Close;
  int version = 0;
  std::string user;
  socks::Target target;
};

// The references point into the frame of serveSocksConnection, which stays alive until serve has
// finished. The fault is a copy, so a change in the controls does not reach a connection already
// under way.
struct Session {
  tcp::socket& client;
  const SocksServicePolicy& policy;
  GatewayFaultSetting fault;

  // A reply of -1 means that no SOCKS reply belongs to the outcome, and the field is left out.
  // Zero can't mark that, because it is the code for success.
  void log(const Handshake& handshake, std::string_view outcome, int reply = -1) const {
    LogEntry entry;
    entry["service"] = policy.service;
    entry["index"] = policy.index;
    entry["version"] = handshake.version;
    entry["user"] = handshake.user;
    entry["target"] = handshake.target.port == 0 && handshake.target.host.empty()
                          ? std::string()
                          : handshake.target.text();
    entry["outcome"] = outcome;
    if (reply >= 0) entry["reply"] = reply;
    policy.log->append(std::move(entry));
  }

  // Repeats the client's own version, 5 or 9. The bytes stay in a local, since the write may
  // suspend while still reading them.
  awaitable<bool> reply(int version, std::uint8_t code) {
    const auto bytes = socks::replyBytes(static_cast<std::uint8_t>(version), code);
    co_return co_await socks::writeBytes(client, bytes);
  }

  bool acceptsVersion(std::uint8_t version) const {
    return version == socks::kStandardVersion ||
           (policy.isGateway && version == socks::kGatewayVersion);
  }

  // The version picks the check: 9 goes to the gateway login, 5 to the plain login. The reject
  // fault comes before both, so even the right password fails under it.
  bool acceptsLogin(int version, const socks::Credentials& credentials) const {
    if (fault.mode == GatewayFault::RejectAuthentication) return false;
    if (version == socks::kGatewayVersion) {
      return policy.controls->acceptsGatewayLogin(credentials.user, credentials.password);
    }
    return policy.controls->acceptsPlainLogin(credentials.user, credentials.password);
  }

  // Only a target sent as a name can match, whatever its case. The same host on port 443, or given
  // as an IP literal, is dialled like any other target.
  bool isIpInfoTarget(const socks::Target& target) const {
    return policy.isGateway && target.addressType == socks::kAddressName &&
           target.port == kIpInfoPort && !policy.ipInfoHost.empty() &&
           boost::algorithm::iequals(target.host, policy.ipInfoHost);
  }

  // A held gateway answers a greeting only once the test lets it go.
  awaitable<void> waitWhileHeld() {
    asio::steady_timer timer(client.get_executor());
    // Asks the controls on each pass, because the copy in fault would never change.
    while (policy.controls->gatewayFault(policy.index).mode == GatewayFault::HoldGreeting) {
      timer.expires_after(kHeldPollInterval);
      co_await timer.async_wait(use_nothrow);
    }
    // The setting at release governs the rest, so a test can turn a hold into another fault, such
    // as refused requests.
    fault = policy.controls->gatewayFault(policy.index);
  }

  awaitable<Handshake> negotiate() {
    Handshake handshake;
    const auto greeting = co_await socks::readGreeting(client);
    if (!greeting) co_return handshake;
    // The hold counts towards kHandshakeLimit, as serve times the whole of negotiate. A greeting
    // held longer ends as a handshake timeout.
    if (fault.mode == GatewayFault::HoldGreeting) co_await waitWhileHeld();
    handshake.version = greeting->version;
    // Closed without an answer; the log entry is the only trace.
    if (!acceptsVersion(greeting->version)) {
      log(handshake, "unsupported_version");
      co_return handshake;
    }
    if (fault.mode == GatewayFault::ResetDuringHandshake) {
      // Linger 0 makes the close send a reset instead of an orderly end of stream.
      boost::system::error_code ignored;
      client.set_option(asio::socket_base::linger(true, 0), ignored);
      client.close(ignored);
      log(handshake, "reset_in_handshake");
      co_return handshake;
    }
    if (fault.mode == GatewayFault::StallAfterGreeting) {
      log(handshake, "stalled_after_greeting");
      // Handed back to serve instead of waiting here, where the handshake limit would cut the
      // stall short.
      handshake.next = Next::Stall;
      co_return handshake;
    }

    // Password wins whenever it is offered: version 5 with methods 0 and 2 gets 2. Doing without a
    // login takes version 5 and the controls' consent, so version 9 offering only 0 gets 0xFF.
    std::uint8_t method = socks::kMethodNoneAcceptable;
    if (greeting->offers(socks::kMethodPassword)) {
      method = socks::kMethodPassword;
    } else if (greeting->version == socks::kStandardVersion &&
               greeting->offers(socks::kMethodNone) && policy.controls->allowUnauthenticated()) {
      method = socks::kMethodNone;
    }
    // The fault changes only the version byte of this answer: a version 9 client reads 5 here,
    // while the later checks and replies still use 9.
    const std::uint8_t choiceVersion =
        fault.mode == GatewayFault::GreetWithVersion5 ? socks::kStandardVersion : greeting->version;
    const std::uint8_t choice[] = {choiceVersion, method};
    if (!co_await socks::writeBytes(client, choice)) co_return handshake;
    if (method == socks::kMethodNoneAcceptable) {
      log(handshake, "no_acceptable_method");
      co_return handshake;
    }

    if (method == socks::kMethodPassword) {
      const auto credentials = co_await socks::readCredentials(client);
      if (!credentials) co_return handshake;
      handshake.user = credentials->user;
      // The attempt is recorded whether accepted or not, and before the status is sent, so it
      // counts even if the client has gone by then.
      const bool accepted = acceptsLogin(greeting->version, *credentials);
      policy.controls->recordLogin(
          {policy.service, policy.index, greeting->version, credentials->user, accepted});
      const std::uint8_t status[] = {socks::kPasswordAuthVersion,
                                     accepted ? socks::kAuthSucceeded : socks::kAuthFailed};
      if (!co_await socks::writeBytes(client, status)) co_return handshake;
      if (!accepted) {
        log(handshake, "auth_failed");
        co_return handshake;
      }
    }

    const auto request = co_await socks::readRequest(client);
    if (!request) co_return handshake;
    // The request must repeat the greeting's version: a greeting with 9 followed by a request with
    // 5 is closed without a reply.
    if (request->version != greeting->version) {
      log(handshake, "bad_request_version");
      co_return handshake;
    }
    if (!request->target) {
      co_await reply(handshake.version, socks::kAddressTypeNotSupported);
      log(handshake, "address_type_not_supported", socks::kAddressTypeNotSupported);
      co_return handshake;
    }
    // Set before the command is judged, so that refused requests are logged with their target.
    handshake.target = *request->target;
    if (request->command != socks::kCommandConnect) {
      co_await reply(handshake.version, socks::kCommandNotSupported);
      log(handshake, "command_not_supported", socks::kCommandNotSupported);
      co_return handshake;
    }
    if (fault.mode == GatewayFault::RefuseRequests) {
      co_await reply(handshake.version, socks::kConnectionRefused);
      log(handshake, "refused", socks::kConnectionRefused);
      co_return handshake;
    }
    handshake.next = Next::Connect;
    co_return handshake;
  }

  // Reads and drops whatever the client sends until it closes.
  awaitable<void> drainUntilClosed() {
    // A pending read is what notices the client's close: end of stream arrives as an error, and so
    // does cancellation.
    char sink[4096];
    for (;;) {
      auto [error, n] = co_await client.async_read_some(asio::buffer(sink), use_nothrow);
      if (error) co_return;
    }
  }

  awaitable<void> serve() {
    // Whichever finishes first cancels the other; index 0 is the negotiation, index 1 the timer.
    // After a timeout the partly filled Handshake is gone, so the log gets an empty one with
    // version 0.
    auto negotiated = co_await (negotiate() || timeout(kHandshakeLimit));
    if (negotiated.index() == 1) {
      log(Handshake{}, "handshake_timeout");
      co_return;
    }
    const auto handshake = std::get<0>(std::move(negotiated));
    if (handshake.next == Next::Stall) {
      co_await drainUntilClosed();
      co_return;
    }
    if (handshake.next != Next::Connect) co_return;

    if (isIpInfoTarget(handshake.target)) {
      // The engine's binding charge: success is the whole answer, and the engine closes.
      // It makes the line the account's (once a day) and costs an IP; without one left
      // the gateway refuses.
      const auto charge =
          policy.day ? policy.day->charge(handshake.user) : AccountDay::Charge::AlreadyToday;
      if (charge == AccountDay::Charge::NoBalance) {
        co_await reply(handshake.version, socks::kNotAllowed);
        log(handshake, "no_balance", socks::kNotAllowed);
        co_return;
      }
      if (!co_await reply(handshake.version, socks::kSucceeded)) co_return;
      log(handshake, "charged", socks::kSucceeded);
      co_await drainUntilClosed();
      co_return;
    }

    // Yields either a connected socket or the reply code that tells the client why there is none.
    auto connection = co_await connectLoopbackTarget(handshake.target);
    if (!connection.socket) {
      co_await reply(handshake.version, connection.reply);
      log(handshake, connection.reply == socks::kNotAllowed ? "not_allowed" : "target_failed",
          connection.reply);
      co_return;
    }
    // Must go out before the relay starts, since the client takes the first bytes it receives for
    // the reply.
    if (!co_await reply(handshake.version, socks::kSucceeded)) co_return;
    log(handshake, "connected", socks::kSucceeded);
    const auto budget =
        fault.mode == GatewayFault::CloseRelayAfterBytes ? fault.relayBytes : kUnlimitedBytes;
    co_await relay(client, *connection.socket, policy.relayBufferSize, budget);
  }
};

}  // namespace

// Both parameters are taken by value, so this coroutine owns them across every suspension.
awaitable<void> serveSocksConnection(tcp::socket client, SocksServicePolicy policy) {
  boost::system::error_code ignored;
  client.set_option(tcp::no_delay(true), ignored);
  // Fault settings are kept by gateway index. A static host with index 0 would otherwise pick up
  // the fault meant for gateway 0.
  const auto fault =
      policy.isGateway ? policy.controls->gatewayFault(policy.index) : GatewayFaultSetting{};
  Session session{client, policy, fault};
  co_await session.serve();
}

}  // namespace kiv::standin
