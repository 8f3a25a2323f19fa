/*
 * Hands out a browser identification text chosen at random from fixed tables, one table for each
 * browser family. The caller's browser name selects the table, and a shared helper draws one entry
 * from it and returns it as a string of its own. A name that matches no table leads to two draws,
 * first of a family and then of a text within it. The random generators belong to the calling
 * thread, so calls from several threads need no lock.
 */
#include "Proxy/user_agents.h"

#include <array>
#include <random>
#include <span>
#include <string_view>

namespace kiv::engine::proxy {
namespace {

// The array size must match the number of entries. Adjacent literals join into one text, so only
// the commas separate entries: a lost comma would merge two of them and leave an empty text at the
// end, which could then be drawn.
constexpr std::array<std::string_view, 12> kChrome = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/119.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/118.0.5993.118 Safari/537.36",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/117.0.0.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
    "Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/116.0.5845.187 "
    "Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/114.0.5735.199 Safari/537.36",
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/109.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.6099.43 Mobile Safari/537.36",
    "Mozilla/5.0 (Linux; Android 12; SM-G991B) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/119.0.6045.163 Mobile Safari/537.36",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/121.0.0.0 Safari/537.36",
};

// The rv number can't be derived from the Firefox number: two entries carry rv:109.0 with Firefox
// 118.0 and 115.0.
constexpr std::array<std::string_view, 10> kFirefox = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:120.0) Gecko/20100101 Firefox/120.0",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:115.0) Gecko/20100101 Firefox/115.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:109.0) Gecko/20100101 Firefox/118.0",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0",
    "Mozilla/5.0 (X11; Linux x86_64; rv:102.0) Gecko/20100101 Firefox/102.0",
    "Mozilla/5.0 (Android 13; Mobile; rv:121.0) Gecko/121.0 Firefox/121.0",
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:109.0) Gecko/20100101 Firefox/115.0",
};

// Here the browser's version stands after "Version/". The word "Safari" alone doesn't mark these
// texts, as the Chrome ones contain it too.
constexpr std::array<std::string_view, 8> kSafari = {
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.2 Safari/605.1.15",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.1 Safari/605.1.15",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/16.6 Safari/605.1.15",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_14_6) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/14.1.2 Safari/605.1.15",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/17.2 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/16.6 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (iPad; CPU OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.1 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (iPad; CPU OS 16_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/16.5 Mobile/15E148 Safari/604.1",
};

// The version 11 texts have no "MSIE" part and show their version only as rv:11.0; the older ones
// name it after "MSIE".
constexpr std::array<std::string_view, 8> kInternetExplorer = {
    "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0) like Gecko",
    "Mozilla/5.0 (Windows NT 6.3; Trident/7.0; rv:11.0) like Gecko",
    "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko",
    "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2; WOW64; Trident/6.0)",
    "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/6.0)",
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)",
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)",
};

// Takes a span so that tables of different lengths share one function. The table must not be
// empty: size minus one would wrap around to a huge upper bound and the index would run past the
// end.
std::string pick(std::span<const std::string_view> texts) {
  // Seeded once, on a thread's first call, and kept from then on, so later calls continue the same
  // sequence instead of asking the random device again.
  static thread_local std::mt19937 generator{std::random_device{}()};
  // Both bounds are inclusive, hence the minus one: 12 texts give indexes 0 to 11.
  std::uniform_int_distribution<std::size_t> index(0, texts.size() - 1);
  return std::string(texts[index(generator)]);
}

}  // namespace

std::string randomUserAgent(const std::string& browser) {
  // Names are compared exactly, including case: "Chrome" or an empty name matches none of the four
  // and falls through to the random choice below.
  if (browser == "chrome") return pick(kChrome);
  if (browser == "firefox") return pick(kFirefox);
  if (browser == "safari") return pick(kSafari);
  if (browser == "internet-explorer") return pick(kInternetExplorer);
  // Separate from the generator in pick, with its own seed; a thread that passes only known names
  // never creates it.
  static thread_local std::mt19937 generator{std::random_device{}()};
  // Draws the family first, so each has a chance of one in four whatever its table's length. A
  // given Chrome text then comes up once in 48 draws on average, a given Internet Explorer text
  // once in 32.
  switch (std::uniform_int_distribution<int>(0, 3)(generator)) {
    case 0:
      return pick(kChrome);
    case 1:
      return pick(kFirefox);
    case 2:
      return pick(kSafari);
    // Stands for 3, the last value the draw can give; as the default it also makes every path
    // return a text.
    default:
      return pick(kInternetExplorer);
  }
}

}  // namespace kiv::engine::proxy
