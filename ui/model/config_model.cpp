#include "model/config_model.h"

#include <limits>

#include "model/decimal_text.h"

namespace kiv::ui {

using namespace model_json;

namespace {

// The provider sends the time as decimal text or as a JSON number; any other
// value is kept as its JSON text, which reads as no usable time: one odd
// value must not cost the whole configuration.
std::optional<QString> effectiveTimeText(const Json& o) {
  const auto it = o.find("effective_time");
  if (it == o.end() || it->is_null()) return std::nullopt;
  return anyAsText(o, "effective_time");
}

}  // namespace

ConfigModel::Seconds ConfigModel::effectiveSeconds() const {
  if (!effective_time) return {std::nullopt, QStringLiteral("effective_time is absent")};
  const auto value = readDecimalInteger(*effective_time);
  if (!value) {
    return {std::nullopt,
            QStringLiteral("effective_time is not a whole number: ") + *effective_time};
  }
  if (*value < 1 || *value > std::numeric_limits<int>::max()) {
    return {std::nullopt,
            QStringLiteral("effective_time is not a usable number of seconds: ") + *effective_time};
  }
  return {int(*value), {}};
}

ConfigModel ConfigModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "ConfigModel");
  ConfigModel m;
  m.api_check_type = optionalBool(o, "api_check_type");
  m.api_show = optionalBool(o, "api_show");
  m.area_json = optionalText(o, "area_json");
  m.email = optionalText(o, "email");
  m.flush_country = optionalInt(o, "flush_country");
  m.flush_today = optionalInt(o, "flush_today");
  m.isp_json = optionalText(o, "isp_json");
  m.postal_json = optionalText(o, "postal_json");
  m.s5_help_url = optionalText(o, "s5_help_url");
  m.telegram = optionalText(o, "telegram");
  m.time = optionalInt(o, "time");
  m.today_list = optionalBool(o, "today_list");
  m.ucenter_url = optionalText(o, "ucenter_url");
  m.verify_domian = optionalText(o, "verify_domian");
  m.website = optionalText(o, "website");
  m.country_url = optionalText(o, "country_url");
  m.effective_time = effectiveTimeText(o);
  m.check_ip_url = optionalText(o, "check_ip_url");
  m.guide_url = optionalText(o, "guide_url");
  m.return_ip_time = optionalText(o, "return_ip_time");
  m.s5_app_url = optionalText(o, "s5_app_url");
  m.ip_price_image_url = optionalText(o, "ip_price_image_url");
  m.flow_price_image_url = optionalText(o, "flow_price_image_url");
  return m;
}

// The two time texts stay null when absent: a number there would not read
// back as text, and the stored configuration must always read back.
Json ConfigModel::toJson() const {
  Json o = Json::object();
  o["api_check_type"] = orNull(api_check_type);
  o["api_show"] = orNull(api_show);
  o["area_json"] = textOrNull(area_json);
  o["email"] = textOrNull(email);
  o["flush_country"] = orNull(flush_country);
  o["flush_today"] = orNull(flush_today);
  o["isp_json"] = textOrNull(isp_json);
  o["postal_json"] = textOrNull(postal_json);
  o["s5_help_url"] = textOrNull(s5_help_url);
  o["telegram"] = textOrNull(telegram);
  o["time"] = orNull(time);
  o["today_list"] = orNull(today_list);
  o["ucenter_url"] = textOrNull(ucenter_url);
  o["verify_domian"] = textOrNull(verify_domian);
  o["website"] = textOrNull(website);
  o["country_url"] = textOrEmpty(country_url);
  o["effective_time"] = textOrNull(effective_time);
  o["check_ip_url"] = textOrEmpty(check_ip_url);
  o["guide_url"] = textOrEmpty(guide_url);
  o["return_ip_time"] = textOrNull(return_ip_time);
  o["s5_app_url"] = textOrEmpty(s5_app_url);
  o["ip_price_image_url"] = textOrEmpty(ip_price_image_url);
  o["flow_price_image_url"] = textOrEmpty(flow_price_image_url);
  return o;
}

}  // namespace kiv::ui
