#include "Proxy/session.h"

#include <algorithm>

namespace kiv::engine::proxy {

nlohmann::ordered_json toJson(const Session& s) {
  nlohmann::ordered_json j;
  j["port"] = s.Port;
  j["sn"] = s.Sn;
  j["client_ip"] = s.ClientIp;
  j["server"] = s.Server;
  j["country"] = s.Country;
  j["server_region"] = s.ServerRegion;
  j["state"] = s.State;
  j["city"] = s.City;
  j["session_id"] = s.SessionId;
  j["ip_time"] = s.IpTime;
  j["type"] = s.Type;
  j["flow_limit"] = s.FlowLimit;
  j["expired_time"] = s.ExpiredTime;
  j["bind_type"] = s.BindType;
  j["ip_type"] = s.IpType;
  j["check_type"] = s.CheckType;
  j["operator"] = s.Operator;
  j["pool_tag"] = s.PoolTag;
  return j;
}

std::string withoutHyphens(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
  return text;
}

}  // namespace kiv::engine::proxy
