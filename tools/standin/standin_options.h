#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "standin_types.h"

namespace kiv::standin {

// A listening address; port 0 asks for an ephemeral port.
struct ServiceAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
};

// How a stand-in starts. Everything marked "run time" can also be changed later through
// Standin::controls() or the admin route.
struct StandinOptions {
  // The provider's gateways; the first is the default gateway. Regional gateways of the
  // gateway list can be further entries.
  std::vector<ServiceAddress> gateways{{"127.0.0.1", kGatewayPort}};
  // Static-IP hosts: standard SOCKS5, usually on port 6555 of addresses such as 127.0.0.2.
  std::vector<ServiceAddress> staticHosts;
  ServiceAddress accountApi;
  ServiceAddress lineApi;
  // PEM files; when both are given the account API speaks HTTPS.
  std::string tlsCertificateFile;
  std::string tlsKeyFile;
  // One JSON object per line is appended here; empty: memory only.
  std::string logFile;
  // io_context threads; 0: one per hardware thread.
  std::size_t threads = 0;
  // Bytes each relay direction reads at once. Larger buffers mean fewer system calls and
  // wake-ups per megabyte when a benchmark pushes bulk data through a gateway.
  std::size_t relayBufferSize = kDefaultRelayBufferSize;
  // The IP-information host whose port 80 the gateway answers itself; empty: the build's.
  std::string ipInfoHost;
  // A folder where each account's day (balances, today list, favourites) is kept from one
  // run to the next; empty: memory only, every run starts afresh.
  std::string stateDir;

  // Run time.
  std::vector<Account> accounts;
  std::vector<GatewayEntry> gatewayEntries;
  bool allowUnauthenticated = false;
  std::int64_t ipBalance = 1000;
  std::int64_t flowBalance = 50;
  LineListSettings lineList;
  // The update check's answer: none, or the stand-in's offer, optional or forced.
  UpdateOffer updateOffer = UpdateOffer::None;
};

}  // namespace kiv::standin
