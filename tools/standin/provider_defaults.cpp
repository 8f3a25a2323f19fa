#include "provider_defaults.h"

#include <string>

#include "kiv/build_settings.h"

namespace kiv::standin {
namespace {

// Joins the two parts without adding a separator, so a path has to bring its own leading "/".
std::string website(const char* path) { return std::string(build::kWebsiteUrl) + path; }

}  // namespace

nlohmann::ordered_json defaultServiceConfig(const ServiceUrls& urls, std::int64_t now) {
  // An ordered_json writes its keys in the order of first assignment, so moving a line below
  // changes the order in the answer.
  nlohmann::ordered_json config;
  config["api_check_type"] = false;
  config["api_show"] = true;
  config["area_json"] = urls.line + "/v2/get_area_list";
  config["email"] = "support@kivproxy.example";
  config["flush_country"] = 3600;  // seconds between reloads of the location tables
  config["flush_today"] = 60;      // seconds between reloads of the today list
  config["isp_json"] = urls.account + "/v2/get_asn_list";
  config["postal_json"] = urls.line + "/v2/get_zip_list";
  config["s5_help_url"] = website("/help/s5-proxy");
  config["telegram"] = "@kivproxy_support";
  config["time"] = now;
  config["today_list"] = true;
  config["ucenter_url"] = website("/user");
  config["verify_domian"] = website("/user/verify");
  config["website"] = std::string(build::kWebsiteUrl);
  // Same address as "area_json" above; if that route moves, both entries have to change.
  config["country_url"] = urls.line + "/v2/get_area_list";
  // A text, unlike the numeric flush periods above; "return_ip_time" below is a text as well.
  config["effective_time"] = "86400";
  config["check_ip_url"] = urls.account + "/ipinfo";
  config["guide_url"] = website("/guide");
  config["return_ip_time"] = "600";
  config["s5_app_url"] = website("/download");
  config["ip_price_image_url"] = urls.account + "/assets/ip-price.svg";
  config["flow_price_image_url"] = urls.account + "/assets/flow-price.svg";
  return config;
}

nlohmann::ordered_json defaultBulletins() {
  // Each inner list holds only pairs that begin with a text, which the library turns into an
  // object; array() keeps the outer list an array whatever it holds.
  return nlohmann::ordered_json::array(
      {{{"been_read", 0},
        {"describe",
         "<p>Residential lines in <b>Texas</b>, <b>California</b> and <b>New York</b> have "
         "been doubled.</p><p>Pick a state in the filter bar to try them, or read the "
         "<a href=\"" +
             website("/locations") + "\">list of locations</a>.</p>"},
        {"id", 12},
        {"subtitle", "Twice as many lines in three US states"},
        {"title", "More US lines"},
        {"top", 1}},
       {{"been_read", 0},
        {"describe",
         "<p>The gateways will be updated on <b>Sunday between 02:00 and 03:00 UTC</b>.</p>"
         "<ul><li>Bound ports reconnect by themselves afterwards.</li>"
         "<li>Lines extracted before the update stay valid.</li></ul>"},
        {"id", 11},
        {"subtitle", "Sunday 02:00-03:00 UTC"},
        {"title", "Scheduled maintenance"},
        {"top", 0}}});
}

nlohmann::ordered_json updateOfferRecord(bool forced) {
  nlohmann::ordered_json offer;
  // Has to stay a JSON integer: checkUpdate() in service_info_api.cpp counts an offer's version of
  // any other type as 0. With 200, a caller that reports 199 is older than the offer and one that
  // reports 200 is not.
  offer["version"] = 200;
  offer["show_version"] = "2.0.0";
  offer["desc"] =
      "<p><b>KIV S5 Proxy 2.0.0</b></p><ul><li>Faster switching between billing modes.</li>"
      "<li>The today list keeps its order after a refresh.</li>"
      "<li>Fixes for ports that stayed bound after sign-out.</li></ul>";
  offer["down_url"] = website("/download");
  // Written as a text, not as a JSON boolean.
  offer["force_update"] = forced ? "true" : "false";
  offer["download_path"] = website("/download/KIV_S5_Proxy-2.0.0.tar.gz");
  offer["exec_type"] = "linux";
  offer["website_domain"] = std::string(build::kWebsiteUrl);
  return offer;
}

nlohmann::ordered_json defaultPartners(const ServiceUrls& urls) {
  return nlohmann::ordered_json::array({{{"id", 1},
                                         {"name", "Orbit Browser"},
                                         {"img", urls.account + "/assets/partner-1.svg"},
                                         {"jump_url", website("/partners/browser")},
                                         {"create_time", 1700000000}},
                                        {{"id", 2},
                                         {"name", "Scraper Cloud"},
                                         {"img", urls.account + "/assets/partner-2.svg"},
                                         {"jump_url", website("/partners/scraper")},
                                         {"create_time", 1702000000}}});
}

}  // namespace kiv::standin
