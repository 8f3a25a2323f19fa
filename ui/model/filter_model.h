#pragma once

#include <QString>

#include <optional>

namespace kiv::ui {

// The criteria of one list filter or extraction link; it has no JSON form.
struct FilterModel {
  std::optional<QString> country{};  // country code
  std::optional<QString> state{};    // state code
  std::optional<QString> city{};     // city code
  std::optional<QString> isp{};      // ISP code, the "isp" value of the extraction link
  std::optional<QString> ispName{};  // ISP name, matched by the list filters
  std::optional<QString> zip{};      // postal code
  std::optional<QString> startIp{};
  std::optional<QString> endIp{};
  std::optional<QString> port{};    // first local port of the extraction link
  std::optional<QString> num{};     // extraction count
  std::optional<QString> format{};  // "txt" or "json"
};

}  // namespace kiv::ui
