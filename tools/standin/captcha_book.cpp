/*
 * Issues short captchas as SVG pictures and checks the answers. Two maps under one mutex hold
 * them: one finds the text by ID, the other keeps the order of issue so that the oldest can be
 * dropped.
 */
#include "captcha_book.h"

#include <fmt/format.h>
#include <boost/algorithm/string/predicate.hpp>

#include "lib/tavrosk/tavrosk.h"
#include "random_text.h"

namespace kiv::standin {
namespace {

// Letters and digits that can't be mistaken for one another.
constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::size_t kLength = 4;

// Characters stand 26 units apart and alternate in height and tilt: the second (i = 1) is at x 40,
// y 32, turned 8 degrees about x 48. The fourth starts at 92, so kLength characters fit the width
// of 120.
std::string pictureOf(const std::string& text) {
  std::string glyphs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    glyphs += fmt::format(R"svg(<text x="{}" y="{}" transform="rotate({} {} 24)">{}</text>)svg",
                          14 + i * 26, 28 + (i % 2) * 4, i % 2 == 0 ? -8 : 8, 22 + i * 26, text[i]);
  }
  const auto svg = fmt::format(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40" viewBox="0 0 120 40">)"
      R"(<rect width="120" height="40" fill="#eef2f7"/>)"
      R"(<path d="M4 30 C30 6 60 38 116 10" stroke="#9aa7b8" stroke-width="2" fill="none"/>)"
      R"(<g font-family="DejaVu Sans, sans-serif" font-size="24" font-weight="bold" )"
      R"(fill="#2b4a7a">{}</g></svg>)",
      glyphs);
  return "data:image/svg+xml;base64," + tavrosk::Base64Encode(svg);
}

}  // namespace

Captcha CaptchaBook::issue() {
  Captcha captcha{randomHex(12), randomText(kLength, kAlphabet), {}};
  captcha.image = pictureOf(captcha.text);
  // Text and picture are made before the lock is taken, which keeps it short.
  std::lock_guard lock(mutex_);
  texts_[captcha.id] = captcha.text;
  order_[issued_++] = captcha.id;
  while (order_.size() > kLimit) {
    // For a captcha already redeemed this erases nothing; its number still counts towards kLimit
    // until dropped here.
    texts_.erase(order_.begin()->second);
    order_.erase(order_.begin());
  }
  return captcha;
}

bool CaptchaBook::redeem(std::string_view id, std::string_view text) {
  std::lock_guard lock(mutex_);
  const auto found = texts_.find(id);
  if (found == texts_.end()) return false;
  const bool matches = boost::algorithm::iequals(found->second, text);
  texts_.erase(found);  // its entry in order_ goes when it falls off the end
  return matches;
}

std::optional<std::string> CaptchaBook::textOf(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = texts_.find(id);
  if (found == texts_.end()) return std::nullopt;
  return found->second;
}

}  // namespace kiv::standin
