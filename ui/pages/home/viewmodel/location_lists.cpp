/*
 * Computes the location drop-down lists by walking the nested country, state and city records and
 * the ISP and postal tables keyed by country. Narrowing by typed text ignores case, while the
 * lookups by code need an exact match and take the first hit in table order. Missing optional
 * arguments widen a lookup to the whole table. The reverse lookups go from a state or city back up
 * to the codes that contain it.
 */
#include "pages/home/viewmodel/location_lists.h"

#include <QStringList>

namespace kiv::ui::location_lists {
namespace {

// These overloads let the one narrowedBy template serve all five record types. They return
// references into the record, so testing an entry copies no text.
const QString& keyOf(const CountryModel& m) { return m.code; }
const QString& keyOf(const StateModel& m) { return m.code; }
const QString& keyOf(const CityModel& m) { return m.code; }
const QString& keyOf(const IspModel& m) { return m.name; }
const QString& keyOf(const PostalModel& m) { return m.name; }

template <class Record>
QList<Record> narrowedBy(const QList<Record>& list, const QString& text) {
  if (text.isEmpty()) return list;
  QList<Record> kept;
  for (const Record& record : list) {
    if (keyOf(record).contains(text, Qt::CaseInsensitive)) kept.append(record);
  }
  return kept;
}

// The match is case-sensitive. The returned pointer refers into the caller's list and is valid
// only while that list is unchanged, so callers copy what they need before returning.
template <class Record>
const Record* firstWithCode(const QList<Record>& list, const QString& code) {
  for (const Record& record : list) {
    if (record.code == code) return &record;
  }
  return nullptr;
}

bool holdsCity(const StateModel& state, const QString& city) {
  return firstWithCode(state.city_list, city) != nullptr;
}

// Nothing is deduplicated: a city code held by two states appears twice, in state order.
QList<CityModel> citiesOfCountry(const CountryModel& country) {
  QList<CityModel> cities;
  for (const StateModel& state : country.state_list) cities.append(state.city_list);
  return cities;
}

// Null means the key is absent, which differs from a key whose list is empty. postalsOf relies on
// this: an empty list is returned as it is, and only an absent key falls back.
template <class Record>
const QList<Record>* listUnder(const KeyedLists<Record>& table, const QString& key) {
  for (const auto& [name, list] : table) {
    if (name == key) return &list;
  }
  return nullptr;
}

template <class Record>
QList<Record> everyList(const KeyedLists<Record>& table) {
  QList<Record> all;
  for (const auto& entry : table) all.append(entry.second);
  return all;
}

}  // namespace

QList<CountryModel> narrowed(const QList<CountryModel>& l, const QString& t) {
  return narrowedBy(l, t);
}
QList<StateModel> narrowed(const QList<StateModel>& l, const QString& t) {
  return narrowedBy(l, t);
}
QList<CityModel> narrowed(const QList<CityModel>& l, const QString& t) { return narrowedBy(l, t); }
QList<IspModel> narrowed(const QList<IspModel>& l, const QString& t) { return narrowedBy(l, t); }
QList<PostalModel> narrowed(const QList<PostalModel>& l, const QString& t) {
  return narrowedBy(l, t);
}

QList<CountryModel> limitedCountries(const QList<CountryModel>& countries, const QString& limit) {
  if (limit.isEmpty()) return countries;
  QList<CountryModel> listed;
  // The setting drives the outer loop, which is why its order wins over the table's. With US and
  // DE in the table, "de,US" gives DE then US, but "de, US" gives only DE because the second part
  // starts with a blank.
  for (const QString& part : limit.split(QLatin1Char(','))) {
    for (const CountryModel& country : countries) {
      if (country.code.compare(part, Qt::CaseInsensitive) == 0) {
        listed.append(country);
        break;
      }
    }
  }
  return listed;
}

QList<StateModel> statesOf(const QList<CountryModel>& countries,
                           const std::optional<QString>& country) {
  // Only an absent optional means every country. An optional holding an empty text is looked up as
  // a code like any other.
  if (!country) {
    QList<StateModel> states;
    for (const CountryModel& each : countries) states.append(each.state_list);
    return states;
  }
  const CountryModel* found = firstWithCode(countries, *country);
  return found ? found->state_list : QList<StateModel>();
}

QList<CityModel> citiesOf(const QList<CountryModel>& countries,
                          const std::optional<QString>& country,
                          const std::optional<QString>& state) {
  if (country) {
    const CountryModel* inCountry = firstWithCode(countries, *country);
    if (!inCountry) return {};
    if (!state) return citiesOfCountry(*inCountry);
    const StateModel* found = firstWithCode(inCountry->state_list, *state);
    return found ? found->city_list : QList<CityModel>();
  }
  // Without a country the state code may be ambiguous: if two countries hold a state "CA", the
  // cities come from the country listed earlier, and the two are not merged.
  if (state) {
    for (const CountryModel& each : countries) {
      if (const StateModel* found = firstWithCode(each.state_list, *state)) return found->city_list;
    }
    return {};
  }
  QList<CityModel> cities;
  for (const CountryModel& each : countries) cities.append(citiesOfCountry(each));
  return cities;
}

QList<IspModel> ispsOf(const KeyedLists<IspModel>& table, const std::optional<QString>& country) {
  if (!country) return everyList(table);
  const QList<IspModel>* list = listUnder(table, *country);
  return list ? *list : QList<IspModel>();
}

QList<PostalModel> postalsOf(const KeyedLists<PostalModel>& table,
                             const std::optional<QString>& country) {
  if (!country) return everyList(table);
  if (const QList<PostalModel>* list = listUnder(table, *country)) return *list;
  // Reached only when the country has no key of its own. For "FR" in a table with keys "US" and
  // "__all__", the result is the "__all__" list; without that key it is the US list.
  if (const QList<PostalModel>* any = listUnder(table, QString::fromLatin1(kAnyCountryKey))) {
    return *any;
  }
  return everyList(table);
}

QString countryOfState(const QList<CountryModel>& countries, const QString& state) {
  for (const CountryModel& country : countries) {
    if (firstWithCode(country.state_list, state)) return country.code;
  }
  return {};
}

QPair<QString, QString> countryAndStateOfCity(const QList<CountryModel>& countries,
                                              const QString& city,
                                              const std::optional<QString>& preferCountry,
                                              const std::optional<QString>& preferState) {
  // An empty preference counts as none, so callers may pass the text of a blank field.
  if (preferCountry && !preferCountry->isEmpty()) {
    if (const CountryModel* country = firstWithCode(countries, *preferCountry)) {
      for (const StateModel& state : country->state_list) {
        if (holdsCity(state, city)) return {country->code, state.code};
      }
    }
  }
  if (preferState && !preferState->isEmpty()) {
    for (const CountryModel& country : countries) {
      // Only the first state with the code is tried in each country. If it lacks the city, the
      // search goes on to the next country, since state codes can repeat between countries.
      const StateModel* state = firstWithCode(country.state_list, *preferState);
      if (state && holdsCity(*state, city)) return {country.code, state->code};
    }
  }
  // Last resort, ignoring both preferences: a city found only in FR is reported as FR even when US
  // was preferred, so the caller must compare the answer with what it asked for.
  for (const CountryModel& country : countries) {
    for (const StateModel& state : country.state_list) {
      if (holdsCity(state, city)) return {country.code, state.code};
    }
  }
  return {};
}

}  // namespace kiv::ui::location_lists
