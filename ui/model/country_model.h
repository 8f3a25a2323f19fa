#pragma once

#include <QList>
#include <QString>

#include "model/model_json.h"

namespace kiv::ui {

// A city of the area tree. Its name is its code: the reader demands both keys
// and keeps the code, the writer writes the code under both.
struct CityModel {
  QString code{};

  static CityModel fromJson(const Json& json);
  Json toJson() const;
};

struct StateModel {
  QString code{};
  QString name{};
  QList<CityModel> city_list{};

  static StateModel fromJson(const Json& json);
  Json toJson() const;
};

// A country of the area-list answer with its states and their cities.
struct CountryModel {
  QString code{};
  QString name{};
  QList<StateModel> state_list{};

  static CountryModel fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace kiv::ui
