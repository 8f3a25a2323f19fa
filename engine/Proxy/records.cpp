#include "Proxy/records.h"

#include "lib/utils/lenient_json.h"

namespace kiv::engine::proxy {
namespace {

using lenient::Json;

void readIpInfo(const Json& j, IpInfo& info, lenient::Reader& r) {
  if (j.is_null()) return;
  if (!j.is_object()) {
    r.fail();
    return;
  }
  for (const auto& [key, value] : j.items()) {
    const std::string k = lenient::foldedKey(key);
    if (k == "ip")
      r.text(value, info.Ip);
    else if (k == "country")
      r.text(value, info.Country);
    else if (k == "city")
      r.text(value, info.City);
    else if (k == "isp")
      r.text(value, info.Isp);
    else if (k == "sn")
      r.text(value, info.Sn);
    else if (k == "server")
      r.text(value, info.Server);
    else if (k == "postal")
      r.text(value, info.Postal);
    else if (k == "continent")
      r.text(value, info.Continent);
    else if (k == "state")
      r.text(value, info.State);
    else if (k == "server_region")
      r.text(value, info.ServerRegion);
    else if (k == "port")
      r.integer(value, info.Port);
    else if (k == "check_type")
      r.integer(value, info.CheckType);
    else if (k == "bind_time")
      r.integer(value, info.BindTime);
    else if (k == "is_online")
      r.boolean(value, info.IsOnline);
    else if (k == "is_usable")
      r.boolean(value, info.IsUsable);
    else if (k == "operator")
      r.text(value, info.Operator);
    else if (k == "pool_tag")
      r.text(value, info.PoolTag);
  }
}

void readLineInfo(const Json& j, LineInfo& line, lenient::Reader& r) {
  if (j.is_null()) return;
  if (!j.is_object()) {
    r.fail();
    return;
  }
  for (const auto& [key, value] : j.items()) {
    const std::string k = lenient::foldedKey(key);
    if (k == "user_session")
      r.text(value, line.UserSession);
    else if (k == "area")
      r.text(value, line.Area);
    else if (k == "sn")
      r.text(value, line.Sn);
    else if (k == "server")
      r.text(value, line.Server);
    else if (k == "client_ip")
      r.text(value, line.ClientIp);
    else if (k == "port")
      r.integer(value, line.Port);
    else if (k == "session_id")
      r.text(value, line.SessionId);
    else if (k == "user_type")
      r.integer(value, line.UserType);
    else if (k == "flow_limit")
      r.integer(value, line.FlowLimit);
    else if (k == "expired_time")
      r.integer(value, line.ExpiredTime);
    else if (k == "region")
      r.text(value, line.Region);
    else if (k == "check_type")
      r.integer(value, line.CheckType);
    else if (k == "operator")
      r.text(value, line.Operator);
    else if (k == "pool_tag")
      r.text(value, line.PoolTag);
  }
}

}  // namespace

nlohmann::ordered_json toJson(const IpInfo& i) {
  nlohmann::ordered_json j;
  j["ip"] = i.Ip;
  j["country"] = i.Country;
  j["city"] = i.City;
  j["isp"] = i.Isp;
  j["sn"] = i.Sn;
  j["server"] = i.Server;
  j["postal"] = i.Postal;
  j["continent"] = i.Continent;
  j["state"] = i.State;
  j["server_region"] = i.ServerRegion;
  j["port"] = i.Port;
  j["check_type"] = i.CheckType;
  j["bind_time"] = i.BindTime;
  j["is_online"] = i.IsOnline;
  j["is_usable"] = i.IsUsable;
  j["operator"] = i.Operator;
  j["pool_tag"] = i.PoolTag;
  return j;
}

nlohmann::ordered_json toJson(const HttpResponseLine& r) {
  nlohmann::ordered_json j;
  j["code"] = r.Code;
  j["msg"] = r.Msg;
  j["data"] = nlohmann::ordered_json::array();
  for (const auto& info : r.Data) j["data"].push_back(toJson(info));
  return j;
}

nlohmann::ordered_json toJson(const LineInfo& l) {
  nlohmann::ordered_json j;
  j["user_session"] = l.UserSession;
  j["area"] = l.Area;
  j["sn"] = l.Sn;
  j["server"] = l.Server;
  j["client_ip"] = l.ClientIp;
  j["port"] = l.Port;
  j["session_id"] = l.SessionId;
  j["user_type"] = l.UserType;
  j["flow_limit"] = l.FlowLimit;
  j["expired_time"] = l.ExpiredTime;
  j["region"] = l.Region;
  j["check_type"] = l.CheckType;
  j["operator"] = l.Operator;
  j["pool_tag"] = l.PoolTag;
  return j;
}

nlohmann::ordered_json toJson(const IpPort& p) {
  nlohmann::ordered_json j;
  j["ip"] = p.Ip;
  j["port"] = p.Port;
  return j;
}

std::optional<HttpResponseLine> readHttpResponseLine(const std::string& text, std::string& error) {
  Json j;
  if (!lenient::parse(text, j, error)) return std::nullopt;
  HttpResponseLine response;
  lenient::Reader r;
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      const std::string k = lenient::foldedKey(key);
      if (k == "code") {
        r.integer(value, response.Code);
      } else if (k == "msg") {
        r.text(value, response.Msg);
      } else if (k == "data") {
        if (value.is_null()) continue;
        if (!value.is_array()) {
          r.fail();
          continue;
        }
        response.Data.clear();
        for (const auto& item : value) {
          IpInfo info;
          readIpInfo(item, info, r);
          response.Data.push_back(std::move(info));
        }
      }
    }
  } else if (!j.is_null()) {
    r.fail();
  }
  if (!r.ok()) {
    error = "json: cannot unmarshal the line list: a field holds a value of another type";
    return std::nullopt;
  }
  return response;
}

std::optional<std::vector<LineInfo>> readLineInfoList(const std::string& text, std::string& error) {
  Json j;
  if (!lenient::parse(text, j, error)) return std::nullopt;
  std::vector<LineInfo> lines;
  lenient::Reader r;
  if (j.is_array()) {
    for (const auto& item : j) {
      LineInfo line;
      readLineInfo(item, line, r);
      lines.push_back(std::move(line));
    }
  } else if (!j.is_null()) {
    r.fail();
  }
  if (!r.ok()) {
    error = "json: cannot unmarshal the line list: a field holds a value of another type";
    return std::nullopt;
  }
  return lines;
}

}  // namespace kiv::engine::proxy
