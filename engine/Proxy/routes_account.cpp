/*
 * Answers the small control routes. Each one opens a RouteLog, works out its answer, sends it
 * through the exchange and then writes the end line. Shared engine data is copied or rendered to
 * text under its own lock, and that lock is released before the reply is awaited.
 */
#include "Proxy/routes_account.h"

#include "Proxy/Auth.h"
#include "Proxy/engine_state.h"
#include "Proxy/route_log.h"
#include "lib/lib.h"
#include "lib/utils/functions.h"
#include "lib/utils/go_text.h"
#include "lib/utils/log.h"
#include "settings/runtime_settings.h"

namespace kiv::engine::proxy {
using boost::asio::awaitable;

awaitable<void> GetServerStatus(ControlExchange& exchange) {
  RouteLog log("get_server_status", exchange.request);
  EngineState& s = state();
  const std::string gateway = DefaultProxyServer(s.auth);
  // A non-empty gateway address is what counts as up; an empty one leads to the last recorded
  // error below.
  if (!gateway.empty()) {
    co_await exchange.reply(JsonReturn(0, "Started successfully", gateway));
    log.end(" status=up proxy_server=" + gateway);
    co_return;
  }
  std::string error;
  {
    // The inner block ends the lock before the co_await: a coroutine that suspended while holding
    // it would block others that need the lock. With no recorded error the message stays empty.
    std::lock_guard lock(s.errorLock);
    const auto it = s.errorRecord.find("error");
    if (it != s.errorRecord.end()) error = it->second;
  }
  co_await exchange.reply(JsonReturn(-1, error));
  log.end(" status=down");
}

// Uses no engine state and takes no lock, so it answers whenever the control loop can run it.
awaitable<void> CheckLocal(ControlExchange& exchange) {
  RouteLog log("check_local", exchange.request, RouteLog::StartLine::kIdOnly);
  co_await exchange.reply(JsonReturn(0, "OK", ""));
  log.endWithoutDuration();
}

awaitable<void> GetTodayList(ControlExchange& exchange) {
  RouteLog log("get_today_list", exchange.request, RouteLog::StartLine::kIdOnly);
  EngineState& s = state();
  std::string body;
  std::size_t count = 0;
  {
    std::lock_guard lock(s.todayLock);
    // A list that was never set answers null, while a set but empty list answers []. Both log
    // count=0.
    if (!s.todayList) {
      body = "null";
    } else {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const auto& info : *s.todayList) list.push_back(toJson(info));
      // Rendered to text while the lock is held, so the reply needs nothing from the shared list
      // afterwards.
      body = htmlSafeJson(list);
      count = s.todayList->size();
    }
  }
  co_await exchange.reply(TextReturn(std::move(body)));
  log.endWithoutDuration(" count=" + std::to_string(count));
}

awaitable<void> RefreshUserIpBalance(ControlExchange& exchange) {
  RouteLog log("refresh_ip_balance", exchange.request);
  // The parsed number, not the form's text, is both stored and logged.
  const std::int64_t balance = numberOrZero(exchange.request.form().value("balance"));
  state().ipBalance.store(balance);
  co_await exchange.reply(JsonReturn(0, "OK", ""));
  log.end(" balance=" + std::to_string(balance));
}

awaitable<void> GetIpBalance(ControlExchange& exchange) {
  RouteLog log("get_ip_balance", exchange.request);
  // No start argument carries the account's session id, so the header goes out empty.
  logLine("get_ip_balance headers rid=" + log.rid() + " session_id_present=false");
  HeaderMap headers;
  headers.emplace("session-id", "");
  std::string url = settings::accountApiUrl() + "/api/get_ip_balance";
  auto answer = co_await PostWithFormDataHeader(std::move(url), FormMap(), std::move(headers));
  // A successful answer is passed on as it came; when the call fails, its error text is sent as
  // the body instead.
  std::string body = answer ? std::move(answer).value() : answer.error();
  co_await exchange.reply(TextReturn(std::move(body)));
  log.end();
}

// Sends nothing upstream: each request gets the same fixed answer.
awaitable<void> ReturnIp(ControlExchange& exchange) {
  RouteLog log("return_ip", exchange.request);
  // The engine has no input that carries the account's login name.
  logLine("return_ip username_present=false");
  co_await exchange.reply(TextReturn("please login first"));
  log.end(" reason=not_logged_in");
}

}  // namespace kiv::engine::proxy
