#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::standin {

struct Captcha {
  std::string id;
  std::string text;   // what the person has to type
  std::string image;  // a data URI of an SVG picture showing the text
};

// The captchas the registration form asks for. Each can be answered once. Thread-safe.
class CaptchaBook {
 public:
  // Captchas kept at once; the oldest are forgotten beyond it.
  static constexpr std::size_t kLimit = 1000;

  Captcha issue();
  // Whether the text answers the captcha (letter case ignored); the captcha is used up
  // either way, as a provider does to stop guessing.
  bool redeem(std::string_view id, std::string_view text);
  // The expected text, for tests that play the person reading the picture.
  std::optional<std::string> textOf(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> texts_;  // id to text
  std::map<std::uint64_t, std::string> order_;             // issue number to id
  std::uint64_t issued_ = 0;
};

}  // namespace kiv::standin
