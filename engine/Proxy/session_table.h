#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Proxy/session.h"

namespace kiv::engine::proxy {

// The session map (port to session), with the ports of every line and every
// address at hand: binding a line finds the ports it displaces without
// walking every session, so a thousand bindings cost a thousand steps, not
// half a million. Guarded by the session lock like the map it replaces.
class SessionTable {
 public:
  using Map = std::map<int, Session>;

  // The port's session, or none.
  const Session* find(int port) const;
  // Stores the session under its port, replacing what was there, and removes
  // every other port bound to the same line (the same deciphered serial) or,
  // for a static IP, to the same address; gives the ports it removed.
  std::vector<int> bind(const Session& session);
  // Removes the port's session; false when it had none.
  bool erase(int port);
  void clear();

  Map::const_iterator begin() const { return sessions_.begin(); }
  Map::const_iterator end() const { return sessions_.end(); }
  std::size_t size() const { return sessions_.size(); }
  bool empty() const { return sessions_.empty(); }

 private:
  using Index = std::unordered_multimap<std::string, int>;  // serial or address to port

  static void unindex(Index& index, const std::string& key, int port);

  Map sessions_;
  Index bySerial_;
  Index byAddress_;
};

}  // namespace kiv::engine::proxy
