#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kiv::engine::proxy {

// The binding of one local port to one exit line or static IP.
struct Session {
  int Port = 0;
  std::string Sn;        // the line's serial, deciphered
  std::string ClientIp;  // the line's IP; for a static IP the static host
  std::string Server;    // deciphered
  std::string Country;
  std::string ServerRegion;  // "DE", "US", "SG" pick a continent gateway
  std::string State;
  std::string City;  // every "-" removed
  std::string SessionId;
  std::string IpTime;  // the account's effective time at binding, decimal
  std::int64_t Type = 0;
  std::int64_t FlowLimit = 0;
  std::int64_t ExpiredTime = 0;
  std::int64_t BindType = 0;   // 1 for lines the engine extracted itself
  std::int64_t IpType = 0;     // 0 through the gateway, 1 a static IP
  std::int64_t CheckType = 0;  // 0 per-IP billing, 1 traffic billing
  std::string Operator;
  std::string PoolTag;
};

// The session's JSON form, keys in field order.
nlohmann::ordered_json toJson(const Session& session);

// Every "-" removed (cities travel inside the "-"-joined upstream user name).
std::string withoutHyphens(std::string text);

}  // namespace kiv::engine::proxy
