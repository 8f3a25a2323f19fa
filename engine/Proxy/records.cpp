/*
 * Turns provider lines and line lists into JSON and back. One field table per record type drives
 * the writing and, through readRecord, the reading, so both directions agree on the keys. The two
 * readers parse the text first, then let a single Reader collect type errors over the whole
 * document and check it once at the end. One field of the wrong type thus rejects the whole text,
 * not just its record.
 */
#include "Proxy/records.h"

#include "Proxy/record_fields.h"
#include "lib/utils/lenient_json.h"

namespace kiv::engine::proxy {
namespace {

using lenient::Json;

// The order here is the key order of the written JSON. Reading compares the folded incoming key
// with these keys exactly, so a new key must be in folded form, lower case like the rest, or it is
// never matched.
const Field<IpInfo> kIpInfoFields[] = {
    {"ip", &IpInfo::Ip},
    {"country", &IpInfo::Country},
    {"city", &IpInfo::City},
    {"isp", &IpInfo::Isp},
    {"sn", &IpInfo::Sn},
    {"server", &IpInfo::Server},
    {"postal", &IpInfo::Postal},
    {"continent", &IpInfo::Continent},
    {"state", &IpInfo::State},
    {"server_region", &IpInfo::ServerRegion},
    {"port", &IpInfo::Port},
    {"check_type", &IpInfo::CheckType},
    {"bind_time", &IpInfo::BindTime},
    {"is_online", &IpInfo::IsOnline},
    {"is_usable", &IpInfo::IsUsable},
    {"operator", &IpInfo::Operator},
    {"pool_tag", &IpInfo::PoolTag},
};

// Incoming keys not in this table are ignored, and a key that is absent leaves its member at the
// default: an item without "port" keeps Port 0.
const Field<LineInfo> kLineInfoFields[] = {
    {"user_session", &LineInfo::UserSession},
    {"area", &LineInfo::Area},
    {"sn", &LineInfo::Sn},
    {"server", &LineInfo::Server},
    {"client_ip", &LineInfo::ClientIp},
    {"port", &LineInfo::Port},
    {"session_id", &LineInfo::SessionId},
    {"user_type", &LineInfo::UserType},
    {"flow_limit", &LineInfo::FlowLimit},
    {"expired_time", &LineInfo::ExpiredTime},
    {"region", &LineInfo::Region},
    {"check_type", &LineInfo::CheckType},
    {"operator", &LineInfo::Operator},
    {"pool_tag", &LineInfo::PoolTag},
};

}  // namespace

nlohmann::ordered_json toJson(const IpInfo& info) { return writeRecord(info, kIpInfoFields); }

nlohmann::ordered_json toJson(const HttpResponseLine& r) {
  nlohmann::ordered_json j;
  j["code"] = r.Code;
  j["msg"] = r.Msg;
  // Set to an array before the loop so that an empty list is written as [] and not left out.
  j["data"] = nlohmann::ordered_json::array();
  for (const auto& info : r.Data) j["data"].push_back(toJson(info));
  return j;
}

nlohmann::ordered_json toJson(const LineInfo& line) { return writeRecord(line, kLineInfoFields); }

nlohmann::ordered_json toJson(const IpPort& p) {
  nlohmann::ordered_json j;
  j["ip"] = p.Ip;
  j["port"] = p.Port;
  return j;
}

// The text "null" is not an error: it gives a response with Code 0 and no lines. Keys other than
// the three handled here are skipped.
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
        // Keys that differ only in case, such as "data" and "Data", both land here; the list read
        // later replaces the earlier one instead of adding to it.
        response.Data.clear();
        for (const auto& item : value) {
          IpInfo info;
          readRecord(item, info, kIpInfoFields, r);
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

// An empty list and the text "null" both give an empty vector; only a failure gives nullopt.
std::optional<std::vector<LineInfo>> readLineInfoList(const std::string& text, std::string& error) {
  Json j;
  if (!lenient::parse(text, j, error)) return std::nullopt;
  std::vector<LineInfo> lines;
  lenient::Reader r;
  if (j.is_array()) {
    for (const auto& item : j) {
      LineInfo line;
      // A null item passes without failure and still takes its place in the list, so [null, {...}]
      // gives two entries, the first with default values.
      readRecord(item, line, kLineInfoFields, r);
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
