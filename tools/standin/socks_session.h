#pragma once

#include <cstddef>
#include <string>

#include "asio_common.h"
#include "standin_types.h"

namespace kiv::standin {

class AccountDay;
class RequestLog;
class StandinControls;

// What a SOCKS service is and what it may do: the provider's gateway (both versions,
// deliberate faults, the IP-information host) or a static-IP host (standard SOCKS5 only).
struct SocksServicePolicy {
  std::string service;  // "gateway" or "static_host", as it appears in the log
  std::size_t index = 0;
  bool isGateway = false;
  std::string ipInfoHost;  // gateway only: CONNECTs to its port 80 are answered, not dialled
  std::size_t relayBufferSize = kDefaultRelayBufferSize;
  StandinControls* controls = nullptr;
  RequestLog* log = nullptr;
  // Gateway only: the accounts' day, which the charge of a binding enters it in.
  AccountDay* day = nullptr;
};

// Serves one accepted connection to its end: handshake, checks, then a relay to the target.
awaitable<void> serveSocksConnection(tcp::socket client, SocksServicePolicy policy);

}  // namespace kiv::standin
