/*
 * Saves an account's IP records as a JSON array in the working directory, building the whole text
 * in memory first, writing it to a temporary file beside the target and then renaming that over
 * the old list, so a reader sees either the old list or the new one.
 */
#include "Proxy/today_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "lib/utils/go_text.h"

namespace kiv::engine::proxy {

std::string todayListFileName(const std::string& user) {
  std::string name = user;
  // Works on bytes: "a/b" becomes "a_b", and a two-byte UTF-8 character becomes two underscores.
  // With no slash left, the name can't lead to another directory.
  for (char& c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '@' || c == '.' || c == '_' || c == '+' ||
                         c == '-';
    if (!allowed) c = '_';
  }
  return name + "_today_list.json";
}

void saveTodayListFile(const std::string& user, const std::vector<IpInfo>& list) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& info : list) array.push_back(toJson(info));
  const std::string text = htmlSafeJson(array) + "\n";
  const std::string target = todayListFileName(user);
  // Process id and counter keep the temporary names of simultaneous saves apart; O_EXCL would make
  // the second open of a shared name fail.
  static std::atomic<unsigned> counter{0};
  const std::string temporary =
      "." + target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Closing comes first in the expression so that it also happens after a failed write.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace kiv::engine::proxy
