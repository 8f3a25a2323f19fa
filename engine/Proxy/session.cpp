/*
 * Writes a session as JSON from a field table and strips hyphens from text that must not contain
 * them.
 */
#include "Proxy/session.h"

#include <algorithm>

#include "Proxy/record_fields.h"

namespace kiv::engine::proxy {

namespace {

// A member added to Session appears in the JSON only once it has a row here; the compiler doesn't
// report a missing one.
const Field<Session> kSessionFields[] = {
    {"port", &Session::Port},
    {"sn", &Session::Sn},
    {"client_ip", &Session::ClientIp},
    {"server", &Session::Server},
    {"country", &Session::Country},
    {"server_region", &Session::ServerRegion},
    {"state", &Session::State},
    {"city", &Session::City},
    {"session_id", &Session::SessionId},
    {"ip_time", &Session::IpTime},
    {"type", &Session::Type},
    {"flow_limit", &Session::FlowLimit},
    {"expired_time", &Session::ExpiredTime},
    {"bind_type", &Session::BindType},
    {"ip_type", &Session::IpType},
    {"check_type", &Session::CheckType},
    {"operator", &Session::Operator},
    {"pool_tag", &Session::PoolTag},
};

}  // namespace

nlohmann::ordered_json toJson(const Session& session) {
  return writeRecord(session, kSessionFields);
}

// Works on its own copy, so the caller's text is unchanged: "Winston-Salem" gives "WinstonSalem".
std::string withoutHyphens(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
  return text;
}

}  // namespace kiv::engine::proxy
