#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account_state.h"
#include "http_router.h"
#include "request_log.h"
#include "service_urls.h"
#include "standin_controls.h"
#include "standin_options.h"

namespace kiv::standin {

class AccountDay;
class IoPool;
class StateFile;
class TaskSet;
class SocksServer;
class HttpServer;
struct ProviderContext;

// The provider's side of the wire on loopback: gateways, static-IP hosts, the account API
// (with every endpoint the user interface calls) and the line-resource API, run in-process
// by tests or by the standin program.
//
//   Standin standin(options);
//   standin.start();                                  // binds everything, or throws
//   standin.controls().setGatewayFault({GatewayFault::RefuseRequests});
//   standin.account().sessions.markDeviceSignedIn("device-1", "alice");
//   ... standin.gatewayPort(), standin.requestLog().waitFor(...) ...
//   standin.stop();                                   // also done by the destructor
class Standin {
 public:
  explicit Standin(StandinOptions options);
  ~Standin();
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

  // Binds every service and starts serving. Throws std::invalid_argument for a listening
  // address outside the loopback range and boost::system::system_error when a port can't
  // be bound.
  void start();
  // Ends every connection and waits for the threads. Safe to call more than once.
  void stop();

  // Settings that may change while it runs, and the user names the services received.
  StandinControls& controls() { return controls_; }
  RequestLog& requestLog() { return *log_; }
  // Sessions, captchas, today lists, favourites and what the account API tells everyone.
  AccountState& account() { return *account_; }
  // What each account extracted: the line list's hand-outs and the gateway's charges.
  AccountDay& day() { return *day_; }
  // Keeps the accounts' day in the state folder now (done after every change anyway).
  void keepState();
  // The account API's routes; add further endpoints before start().
  HttpRouter& accountRoutes() { return accountRouter_; }

  // Bound ports; these throw std::logic_error before start() and after stop().
  std::uint16_t gatewayPort(std::size_t index = 0) const;
  std::uint16_t staticHostPort(std::size_t index = 0) const;
  std::uint16_t accountApiPort() const;
  std::uint16_t lineApiPort() const;
  // Base URLs without a trailing "/", e.g. "http://127.0.0.1:40123".
  std::string accountApiUrl() const;
  std::string lineApiUrl() const;
  // What the program prints at start: every service's address and bound port.
  nlohmann::ordered_json boundPorts() const;

 private:
  void requireRunning() const;

  StandinOptions options_;
  StandinControls controls_;
  std::unique_ptr<RequestLog> log_;
  std::unique_ptr<AccountState> account_;
  std::unique_ptr<StateFile> state_;
  std::unique_ptr<AccountDay> day_;
  ServiceUrls urls_;
  std::unique_ptr<ProviderContext> provider_;
  HttpRouter accountRouter_;
  HttpRouter lineRouter_;
  std::unique_ptr<IoPool> pool_;
  std::unique_ptr<TaskSet> tasks_;
  std::vector<std::unique_ptr<SocksServer>> gateways_;
  std::vector<std::unique_ptr<SocksServer>> staticHosts_;
  std::unique_ptr<HttpServer> accountApi_;
  std::unique_ptr<HttpServer> lineApi_;
  bool running_ = false;
};

}  // namespace kiv::standin
