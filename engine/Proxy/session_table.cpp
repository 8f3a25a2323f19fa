/*
 * Keeps sessions by port, with two indexes that lead from a serial or an address back to ports.
 * Each session has one entry in each index, so changes must go through bind, erase or clear, which
 * keep all three in step. There is no locking here; the caller holds the session lock.
 */
#include "Proxy/session_table.h"

#include <vector>

namespace kiv::engine::proxy {

// The pointer leads into the table and is good only until that port is bound again or erased.
const Session* SessionTable::find(int port) const {
  const auto it = sessions_.find(port);
  return it == sessions_.end() ? nullptr : &it->second;
}

std::vector<int> SessionTable::bind(const Session& session) {
  // Done first, so the session's own port can't appear among the displaced ones.
  erase(session.Port);
  // A static IP displaces whatever is bound to its address, a line whatever
  // is bound to its serial (static sessions have none).
  const bool isStatic = session.IpType == 1;
  const Index& index = isStatic ? byAddress_ : bySerial_;
  const auto [first, last] = index.equal_range(isStatic ? session.ClientIp : session.Sn);
  std::vector<int> displaced;
  // Ports are copied out before any erase, because erasing removes entries from the very range
  // being walked.
  for (auto it = first; it != last; ++it) displaced.push_back(it->second);
  for (int port : displaced) erase(port);
  sessions_.emplace(session.Port, session);
  bySerial_.emplace(session.Sn, session.Port);
  byAddress_.emplace(session.ClientIp, session.Port);
  return displaced;
}

bool SessionTable::erase(int port) {
  const auto it = sessions_.find(port);
  if (it == sessions_.end()) return false;
  // The index entries go first, since their keys are read from the session that is erased below.
  unindex(bySerial_, it->second.Sn, port);
  unindex(byAddress_, it->second.ClientIp, port);
  sessions_.erase(it);
  return true;
}

void SessionTable::clear() {
  sessions_.clear();
  bySerial_.clear();
  byAddress_.clear();
}

void SessionTable::unindex(Index& index, const std::string& key, int port) {
  const auto [first, last] = index.equal_range(key);
  for (auto it = first; it != last; ++it) {
    // Several ports can share a key, as static sessions do with their empty serial, so the port
    // decides which entry goes.
    if (it->second == port) {
      index.erase(it);
      return;
    }
  }
}

}  // namespace kiv::engine::proxy
