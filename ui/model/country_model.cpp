/*
 * Reads and writes the tree of countries, states and cities as nested JSON. Each level checks its
 * own object and hands its child list to the level below, so a bad city throws ModelReadError up
 * through its state and country, and no partial tree comes back.
 */
#include "model/country_model.h"

namespace kiv::ui {

using namespace model_json;

namespace {

template <typename Record>
QList<Record> optionalList(const Json& o, const char* key) {
  // A missing or null list reads as an empty one, while a present value that is not an array
  // throws.
  const Json* array = optionalArray(o, key);
  return array ? strictListOf<Record>(*array) : QList<Record>();
}

}  // namespace

CityModel CityModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "CityModel");
  CityModel m;
  m.code = requiredText(o, "code");
  // Called only for its check: a city without a text name is refused, and the value itself is
  // dropped.
  requiredText(o, "name");
  return m;
}

Json CityModel::toJson() const {
  Json o = Json::object();
  o["code"] = text(code);
  o["name"] = text(code);
  return o;
}

StateModel StateModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "StateModel");
  StateModel m;
  m.code = requiredText(o, "code");
  m.name = requiredText(o, "name");
  m.city_list = optionalList<CityModel>(o, "city_list");
  return m;
}

Json StateModel::toJson() const {
  Json o = Json::object();
  o["code"] = text(code);
  o["name"] = text(name);
  o["city_list"] = arrayOf(city_list);
  return o;
}

CountryModel CountryModel::fromJson(const Json& json) {
  const Json& o = requireObject(json, "CountryModel");
  CountryModel m;
  m.code = requiredText(o, "code");
  m.name = requiredText(o, "name");
  m.state_list = optionalList<StateModel>(o, "state_list");
  return m;
}

Json CountryModel::toJson() const {
  Json o = Json::object();
  o["code"] = text(code);
  o["name"] = text(name);
  o["state_list"] = arrayOf(state_list);
  return o;
}

}  // namespace kiv::ui
