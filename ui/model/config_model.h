#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// The service configuration of the provider's configuration answer.
struct ConfigModel {
  std::optional<bool> api_check_type{};
  std::optional<bool> api_show{};
  std::optional<QString> area_json{};
  std::optional<QString> email{};
  // Period in seconds of the location-table and line-list refresh.
  std::optional<int> flush_country{};
  // Period in seconds of the today-list refresh.
  std::optional<int> flush_today{};
  std::optional<QString> isp_json{};
  std::optional<QString> postal_json{};
  std::optional<QString> s5_help_url{};
  std::optional<QString> telegram{};
  std::optional<int> time{};
  std::optional<bool> today_list{};
  std::optional<QString> ucenter_url{};
  std::optional<QString> verify_domian{};
  std::optional<QString> website{};
  std::optional<QString> country_url{};
  // Age limit in seconds of locally kept today entries, as decimal text (a
  // JSON number is read into its text; see effectiveSeconds).
  std::optional<QString> effective_time{};
  // Address that the port check asks through a bound port.
  std::optional<QString> check_ip_url{};
  std::optional<QString> guide_url{};
  std::optional<QString> return_ip_time{};
  std::optional<QString> s5_app_url{};
  std::optional<QString> ip_price_image_url{};
  std::optional<QString> flow_price_image_url{};

  // effective_time as whole seconds: a positive whole number that fits an
  // int. None otherwise (absent, 0, negative, not a whole number), with the
  // reason for a log line.
  struct Seconds {
    std::optional<int> seconds;
    QString reason;
  };
  Seconds effectiveSeconds() const;

  static ConfigModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
