#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Records that carry lines between the engine, the provider and the user
// interface. Readers follow lenient::Reader's rules.
namespace kiv::engine::proxy {

// One exit line as the line-resource API delivers it and as the engine
// reports and lists it.
struct IpInfo {
  std::string Ip;
  std::string Country;
  std::string City;
  std::string Isp;
  std::string Sn;      // enciphered as delivered
  std::string Server;  // enciphered as delivered
  std::string Postal;
  std::string Continent;
  std::string State;
  std::string ServerRegion;
  int Port = 0;
  int CheckType = 0;
  std::int64_t BindTime = 0;
  bool IsOnline = false;
  bool IsUsable = false;
  std::string Operator;
  std::string PoolTag;
};

// The line-resource API's answer; also the form of the engine's UDP reports.
struct HttpResponseLine {
  int Code = 0;
  std::string Msg;
  std::vector<IpInfo> Data;
};

// One item of a today-list batch binding.
struct LineInfo {
  std::string UserSession;
  std::string Area;
  std::string Sn;
  std::string Server;
  std::string ClientIp;
  std::int64_t Port = 0;
  std::string SessionId;
  std::int64_t UserType = 0;
  std::int64_t FlowLimit = 0;
  std::int64_t ExpiredTime = 0;
  std::string Region;
  std::int64_t CheckType = 0;
  std::string Operator;
  std::string PoolTag;
};

// One bound port in a JSON answer of the extraction link.
struct IpPort {
  std::string Ip;
  int Port = 0;
};

nlohmann::ordered_json toJson(const IpInfo& info);
nlohmann::ordered_json toJson(const HttpResponseLine& response);
nlohmann::ordered_json toJson(const LineInfo& line);
nlohmann::ordered_json toJson(const IpPort& ipPort);

// Readers: nothing (with the error's text) when the text is not JSON or a
// field holds a value of another type.
std::optional<HttpResponseLine> readHttpResponseLine(const std::string& text, std::string& error);
std::optional<std::vector<LineInfo>> readLineInfoList(const std::string& text, std::string& error);

}  // namespace kiv::engine::proxy
