#pragma once

#include <QString>

#include <optional>

#include "model/model_json.h"

namespace kiv::ui {

// The account inside the sign-in answer; its username keys the per-user lists.
struct LoginInfoModel {
  std::optional<QString> areas{};
  QString email{};
  int ip_nums = 0;
  std::optional<int> level{};
  QString username{};
  // The password in the enciphered form the provider returns.
  QString pwd{};
  std::optional<double> total_money{};

  static LoginInfoModel fromJson(const Json& json);
  Json toJson() const;
};

// The sign-in answer, kept in the settings store while the user is signed in.
struct LoginModel {
  std::optional<LoginInfoModel> info{};
  std::optional<QString> inviter_url{};
  std::optional<QString> ip{};
  std::optional<QString> pay_desk_url{};
  std::optional<QString> s{};
  // Sent as the session-id header of every request.
  std::optional<QString> session_id{};
  std::optional<QString> referral_url{};
  std::optional<int> balance{};

  static LoginModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
