#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Proxy/records.h"
#include "Proxy/session.h"
#include "lib/utils/result.h"

// The one road of every binding: a session made from what the route
// received, its port listened on, then the session stored.
namespace kiv::engine::proxy {

// Splits an area "country-city-state[-...]" into its parts.
std::vector<std::string> splitArea(const std::string& area);

// A provider line as a binding form or a today-list item names it; `sn` and
// `server` deciphered, `area` split (at least three parts).
Session lineSession(const LineInfo& item, std::string sn, std::string server,
                    const std::vector<std::string>& area);
// A line the engine extracted itself, bound to `port`; `region` "Auto" keeps
// the line's own region.
Session extractedSession(const IpInfo& line, int port, std::int64_t checkType,
                         const std::string& region);
// A static IP, reached directly.
Session staticSession(int port, std::string ip);

// Binds a session's port: listens first, so that a port that can't be
// listened on is never answered as bound and never displaces a line from
// another port; then stores the session and frees every other port bound
// to the same line (same deciphered serial) or, for a static IP, the same
// address: its session goes and its listener closes. Runs on the control
// loop; returns the listen error.
Status bindPort(const Session& session);

// Charges a binding on a task of its own; a failure is logged with
// `failureLogPrefix` unless that is empty.
void startCharge(Session session, std::string failureLogPrefix);

}  // namespace kiv::engine::proxy
