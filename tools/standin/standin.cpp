#include "standin.h"

#include <stdexcept>

#include "account_api.h"
#include "account_day.h"
#include "admin_api.h"
#include "http_server.h"
#include "io_pool.h"
#include "line_api.h"
#include "loopback.h"
#include "provider_api.h"
#include "provider_defaults.h"
#include "provider_envelope.h"
#include "settings/runtime_settings.h"
#include "socks_server.h"
#include "state_file.h"
#include "task_set.h"

namespace kiv::standin {
namespace {

std::string baseUrl(bool tls, const tcp::endpoint& endpoint) {
  return std::string(tls ? "https://" : "http://") +
         endpointText(endpoint.address().to_string(), endpoint.port());
}

nlohmann::ordered_json addressJson(const tcp::endpoint& endpoint) {
  return {{"address", endpoint.address().to_string()}, {"port", endpoint.port()}};
}

}  // namespace

// The parameter is moved into options_, so everything after reads the member. The log and state
// file are built from it, which requires options_ to be declared before them in the class.
Standin::Standin(StandinOptions options)
    : options_(std::move(options)),
      log_(std::make_unique<RequestLog>(options_.logFile)),
      account_(std::make_unique<AccountState>()),
      state_(std::make_unique<StateFile>(options_.stateDir)) {
  // Settled here, before start copies the host into each gateway's policy.
  if (options_.ipInfoHost.empty()) options_.ipInfoHost = settings::ipInfoHost();
  controls_.setAccounts(options_.accounts);
  controls_.setGatewayEntries(options_.gatewayEntries);
  controls_.setAllowUnauthenticated(options_.allowUnauthenticated);
  controls_.setIpBalance(options_.ipBalance);
  controls_.setFlowBalance(options_.flowBalance);
  controls_.setLineListSettings(options_.lineList);
  if (options_.updateOffer != UpdateOffer::None) {
    account_->content.setUpdateOffer(
        updateOfferRecord(options_.updateOffer == UpdateOffer::Forced));
  }
  const auto& key = settings::cipherKey();
  // The kept day goes over the defaults just set: balances, lists, line numbers.
  state_->load(account_->lists, controls_);
  day_ = std::make_unique<AccountDay>(controls_, account_->lists, key);
  // The callbacks capture this, so the object must stay at its address for as long as they can be
  // called.
  day_->onChange([this] { keepState(); });
  std::vector<std::string> staticHosts;
  for (const auto& host : options_.staticHosts) staticHosts.push_back(host.host);
  // urls_ has no ports to name yet; start fills it once the HTTP servers exist.
  provider_ = std::unique_ptr<ProviderContext>(
      new ProviderContext{controls_, *account_, urls_, key, std::move(staticHosts), unixNow(),
                          [this] { keepState(); }});

  accountRouter_.setFaults(&account_->faults);
  addAccountRoutes(accountRouter_, controls_, key);
  addSignInRoutes(accountRouter_, *provider_);
  addBalanceRoutes(accountRouter_, *provider_);
  addServiceInfoRoutes(accountRouter_, *provider_);
  addTodayRoutes(accountRouter_, *provider_);
  addFavouriteRoutes(accountRouter_, *provider_);
  addStaticLineRoutes(accountRouter_, *provider_);
  addWebPageRoutes(accountRouter_);
  addBrowserSignInRoutes(accountRouter_, *provider_);
  addAdminRoutes(accountRouter_, controls_, *account_, *log_, options_.gateways.size(),
                 [this] { keepState(); });
  addLineRoutes(lineRouter_, controls_, *day_, key);
  // The location routes go to both routers, so either API can answer them.
  addLocationRoutes(accountRouter_, lineRouter_);
}

// Joins the threads before the members they use are destroyed.
Standin::~Standin() { stop(); }

void Standin::start() {
  if (running_) return;
  // Every address is checked before anything is bound.
  const auto endpointOf = [](const ServiceAddress& address) {
    return loopbackListenEndpoint(address.host, address.port);
  };
  std::vector<tcp::endpoint> gatewayEndpoints;
  for (const auto& address : options_.gateways) gatewayEndpoints.push_back(endpointOf(address));
  std::vector<tcp::endpoint> staticEndpoints;
  for (const auto& address : options_.staticHosts) staticEndpoints.push_back(endpointOf(address));
  const auto accountEndpoint = endpointOf(options_.accountApi);
  const auto lineEndpoint = endpointOf(options_.lineApi);
  std::shared_ptr<asio::ssl::context> tls;
  // One file without the other is refused before anything is created. With neither, tls stays null
  // and the account API gets no TLS context, just like the line API.
  if (!options_.tlsCertificateFile.empty() || !options_.tlsKeyFile.empty()) {
    if (options_.tlsCertificateFile.empty() || options_.tlsKeyFile.empty()) {
      throw std::invalid_argument("HTTPS needs both a certificate file and a key file");
    }
    tls = makeTlsContext(options_.tlsCertificateFile, options_.tlsKeyFile);
  }

  // The pool and task set come before the servers, whose constructors take references to them and
  // open acceptors on the pool's contexts.
  pool_ = std::make_unique<IoPool>(options_.threads);
  tasks_ = std::make_unique<TaskSet>();
  for (std::size_t i = 0; i < gatewayEndpoints.size(); ++i) {
    // The index is the position in the options. It selects the gateway's fault setting, appears in
    // the log, and is the number gatewayPort takes.
    const SocksServicePolicy policy{.service = "gateway",
                                    .index = i,
                                    .isGateway = true,
                                    .ipInfoHost = options_.ipInfoHost,
                                    .relayBufferSize = options_.relayBufferSize,
                                    .controls = &controls_,
                                    .log = log_.get(),
                                    .day = day_.get()};
    gateways_.push_back(
        std::make_unique<SocksServer>(*pool_, *tasks_, gatewayEndpoints[i], policy));
  }
  for (std::size_t i = 0; i < staticEndpoints.size(); ++i) {
    // The day stays null and the host empty: with isGateway false, a session treats no target as
    // the charge host and reads no fault.
    const SocksServicePolicy policy{.service = "static_host",
                                    .index = i,
                                    .isGateway = false,
                                    .ipInfoHost = {},
                                    .relayBufferSize = options_.relayBufferSize,
                                    .controls = &controls_,
                                    .log = log_.get()};
    staticHosts_.push_back(
        std::make_unique<SocksServer>(*pool_, *tasks_, staticEndpoints[i], policy));
  }
  accountApi_ = std::make_unique<HttpServer>(*pool_, *tasks_, accountEndpoint, "account_api",
                                             accountRouter_, *log_, tls);
  lineApi_ = std::make_unique<HttpServer>(*pool_, *tasks_, lineEndpoint, "line_api", lineRouter_,
                                          *log_, nullptr);

  // Answers that point back at the stand-in read these; written before any thread serves.
  urls_.account = baseUrl(accountApi_->usesTls(), accountApi_->localEndpoint());
  urls_.line = baseUrl(false, lineApi_->localEndpoint());

  // These start calls hand over the accept loops; the pool is started after them, when urls_ and
  // all servers are in place.
  for (auto& server : gateways_) server->start();
  for (auto& server : staticHosts_) server->start();
  accountApi_->start();
  lineApi_->start();
  pool_->start();
  running_ = true;
}

void Standin::stop() {
  // Tests the pool and not running_: a start that threw halfway, for instance on a port in use,
  // leaves a pool and servers that still need releasing.
  if (!pool_) return;
  // Must come before the join: an accept loop runs until its accept is aborted, so its thread
  // would otherwise have no end to wait for.
  tasks_->cancelAll();
  pool_->join();
  // The servers' acceptors belong to the pool's contexts: release them before the pool.
  gateways_.clear();
  staticHosts_.clear();
  accountApi_.reset();
  lineApi_.reset();
  pool_.reset();
  tasks_.reset();
  running_ = false;
  // Line numbers handed out since the last change are kept too.
  keepState();
}

void Standin::keepState() { state_->save(account_->lists, controls_); }

// Before start and after stop the server pointers are null and the lists empty, so the getters
// call this before touching them.
void Standin::requireRunning() const {
  if (!running_) throw std::logic_error("the stand-in has not been started");
}

std::uint16_t Standin::gatewayPort(std::size_t index) const {
  requireRunning();
  // at() throws std::out_of_range for an index beyond the configured gateways.
  return gateways_.at(index)->localEndpoint().port();
}

std::uint16_t Standin::staticHostPort(std::size_t index) const {
  requireRunning();
  return staticHosts_.at(index)->localEndpoint().port();
}

std::uint16_t Standin::accountApiPort() const {
  requireRunning();
  return accountApi_->localEndpoint().port();
}

std::uint16_t Standin::lineApiPort() const {
  requireRunning();
  return lineApi_->localEndpoint().port();
}

std::string Standin::accountApiUrl() const {
  requireRunning();
  return baseUrl(accountApi_->usesTls(), accountApi_->localEndpoint());
}

std::string Standin::lineApiUrl() const {
  requireRunning();
  return baseUrl(false, lineApi_->localEndpoint());
}

nlohmann::ordered_json Standin::boundPorts() const {
  requireRunning();
  nlohmann::ordered_json json;
  json["gateways"] = nlohmann::ordered_json::array();
  for (const auto& server : gateways_)
    json["gateways"].push_back(addressJson(server->localEndpoint()));
  json["static_hosts"] = nlohmann::ordered_json::array();
  for (const auto& server : staticHosts_) {
    json["static_hosts"].push_back(addressJson(server->localEndpoint()));
  }
  // The address object is assigned first and the URL added to it; the other way round, the
  // assignment would wipe out the URL.
  json["account_api"] = addressJson(accountApi_->localEndpoint());
  json["account_api"]["url"] = accountApiUrl();
  json["line_api"] = addressJson(lineApi_->localEndpoint());
  json["line_api"]["url"] = lineApiUrl();
  return json;
}

}  // namespace kiv::standin
