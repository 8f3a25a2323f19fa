/*
 * Converts the sign-in answer and the account nested in it. LoginModel hands its info object to
 * LoginInfoModel, whose errors pass out through the outer reader, so a broken account fails the
 * whole answer. The two writers differ on absent values: the outer one writes null, the inner one
 * an empty text or zero.
 */
#include "model/login_model.h"

namespace kiv::ui {

using namespace model_json;

LoginInfoModel LoginInfoModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "LoginInfoModel");
  LoginInfoModel m;
  m.areas = optionalText(o, "areas");
  m.email = requiredText(o, "email");
  m.ip_nums = requiredInt(o, "ip_nums");
  m.level = optionalInt(o, "level");
  m.username = requiredText(o, "username");
  m.pwd = requiredText(o, "pwd");
  // Takes 12 as well as 12.5 and holds both as double; optionalReal would refuse the 12.
  m.total_money = optionalNumberAsReal(o, "total_money");
  return m;
}

Json LoginInfoModel::toJson() const {
  Json o = Json::object();
  o["areas"] = textOrEmpty(areas);
  o["email"] = text(email);
  o["ip_nums"] = ip_nums;
  o["level"] = level.value_or(0);
  o["username"] = text(username);
  o["pwd"] = text(pwd);
  o["total_money"] = total_money.value_or(0.0);
  return o;
}

LoginModel LoginModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "LoginModel");
  LoginModel m;
  // A missing or null info leaves the member empty, while a value that is not an object throws in
  // optionalObject.
  if (const Json* info = optionalObject(o, "info")) m.info = LoginInfoModel::fromJson(*info);
  m.inviter_url = optionalText(o, "inviter_url");
  m.ip = optionalText(o, "ip");
  m.pay_desk_url = optionalText(o, "pay_desk_url");
  m.s = optionalText(o, "s");
  m.session_id = optionalText(o, "session_id");
  m.referral_url = optionalText(o, "referral_url");
  // Must be a JSON integer: 12.5 and even 12.0 throw here, unlike for total_money.
  m.balance = optionalInt(o, "balance");
  return m;
}

Json LoginModel::toJson() const {
  Json o = Json::object();
  o["info"] = info ? info->toJson() : Json(nullptr);
  o["inviter_url"] = textOrNull(inviter_url);
  o["ip"] = textOrNull(ip);
  o["pay_desk_url"] = textOrNull(pay_desk_url);
  o["s"] = textOrNull(s);
  o["session_id"] = textOrNull(session_id);
  o["referral_url"] = textOrNull(referral_url);
  o["balance"] = orNull(balance);
  return o;
}

}  // namespace kiv::ui
