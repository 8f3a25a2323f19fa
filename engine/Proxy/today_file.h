#pragma once

#include <string>
#include <vector>

#include "Proxy/records.h"

namespace kiv::engine::proxy {

// The file name of an account's today list: the user name with every
// character outside letters, digits and "@._+-" replaced by "_", followed by
// "_today_list.json".
std::string todayListFileName(const std::string& user);

// Writes the list as one JSON array and a line break, through a temporary
// file that replaces the old one (mode 0600; a symbolic link in the way is
// replaced, never followed). Failures are ignored.
void saveTodayListFile(const std::string& user, const std::vector<IpInfo>& list);

}  // namespace kiv::engine::proxy
