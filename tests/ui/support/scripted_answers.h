#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin/standin.h"

namespace kiv::test {

// Answers that a test chooses per path while the stand-in runs. Each path is
// routed (POST) on the account API before start; a path without a chosen
// answer gets {"code":0,"msg":"ok","data":null}.
class ScriptedAnswers {
 public:
  void set(const std::string& path, standin::HttpReply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  void setEnvelope(const std::string& path, const nlohmann::ordered_json& envelope,
                   unsigned status = 200) {
    set(path, standin::HttpReply::json(envelope, status));
  }
  standin::HttpReply replyFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = replies_.find(path);
    if (it != replies_.end()) return it->second;
    return standin::HttpReply::json({{"code", 0}, {"msg", "ok"}, {"data", nullptr}});
  }

  // The form of the last request for the path, unmasked (the request log
  // hides secrets).
  standin::FormFields receivedForm(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = forms_.find(path);
    return it == forms_.end() ? standin::FormFields{} : it->second;
  }

  // Routes the paths on the stand-in's account API (call before start).
  void routeOn(standin::Standin& standin, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
      standin.accountRoutes().add("POST", path, [this, path](const standin::HttpRequest& request) {
        {
          std::lock_guard lock(mutex_);
          forms_[path] = request.form;
        }
        return answer(replyFor(path));
      });
    }
  }

 private:
  static standin::awaitable<standin::HttpReply> answer(standin::HttpReply reply) {
    co_return reply;
  }

  mutable std::mutex mutex_;
  std::map<std::string, standin::HttpReply> replies_;
  std::map<std::string, standin::FormFields> forms_;
};

}  // namespace kiv::test
