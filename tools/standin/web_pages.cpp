/*
 * Serves a few SVG pictures drawn from a fixed table and a JSON answer about the caller's IP.
 * addWebPageRoutes registers one GET route per table row, and svg draws the row when its route is
 * asked for.
 */
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "http_router.h"
#include "provider_api.h"
#include "provider_envelope.h"

namespace kiv::standin {
namespace {

// The views don't own their text; the table fills them from string literals, which last as long as
// the program.
struct Picture {
  std::string_view path;
  std::string_view title;
  std::string_view subtitle;
  std::string_view colour;
};

// The pictures that the configuration and the partner list point at.
constexpr std::array kPictures{
    Picture{"/assets/ip-price.svg", "IP plans", "from $0.40 per IP", "#2b6cb0"},
    Picture{"/assets/flow-price.svg", "Traffic plans", "from $1.20 per GB", "#2f855a"},
    Picture{"/assets/partner-1.svg", "Orbit Browser", "partner", "#6b46c1"},
    Picture{"/assets/partner-2.svg", "Scraper Cloud", "partner", "#c05621"},
    Picture{"/assets/popup.svg", "Spring offer", "20% more IPs", "#b83280"},
};

// The arguments follow the placeholders (colour, title, subtitle), not the order of the fields.
// The texts go into the XML as they are, so a title with "&" or "<" would need escaping in the
// table.
HttpReply svg(const Picture& picture) {
  return {200, "image/svg+xml",
          fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="160" )"
                      R"(viewBox="0 0 320 160"><rect width="320" height="160" rx="16" )"
                      R"(fill="{}"/><g font-family="DejaVu Sans, sans-serif" fill="#ffffff">)"
                      R"(<text x="24" y="78" font-size="30" font-weight="bold">{}</text>)"
                      R"(<text x="24" y="114" font-size="18">{}</text></g></svg>)",
                      picture.colour, picture.title, picture.subtitle)};
}

// What an IP-information service answers: the caller's address, which for a port check
// through the gateway is the gateway's side of the relay.
HttpReply ipInfo(const HttpRequest& request) {
  // Only "ip" depends on the request; the other values are the same for every caller.
  return HttpReply::json({{"ip", callerAddress(request)},
                          {"city", "Dallas"},
                          {"region", "Texas"},
                          {"country", "US"},
                          {"org", "AS7922 Comcast Cable Communications"},
                          {"timezone", "America/Chicago"}});
}

}  // namespace

void addWebPageRoutes(HttpRouter& router) {
  addProviderRoute(router, "GET", "/ipinfo", ipInfo);
  for (const auto& picture : kPictures) {
    // The captured reference is to an element of kPictures, which has static storage, so it stays
    // valid after the loop. A copy made inside the loop would not.
    addProviderRoute(router, "GET", std::string(picture.path),
                     [&picture](const HttpRequest&) { return svg(picture); });
  }
}

}  // namespace kiv::standin
