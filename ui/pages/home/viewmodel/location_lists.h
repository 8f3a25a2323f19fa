#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "model/country_model.h"
#include "model/isp_model.h"
#include "model/postal_model.h"
#include "utils/local_storage.h"

// The drop-down lists of the location pickers, computed from the stored
// location tables. Pure functions: they copy what they return and never
// change a table, so lists handed out earlier stay as they were.
namespace kiv::ui::location_lists {

// The postal table's key for the codes of no particular country.
inline constexpr char kAnyCountryKey[] = "__all__";

// The entries whose key (code for countries, states and cities, name for
// ISPs and postal codes) contains `text` in any mix of case; an empty text
// keeps everything. The text is not trimmed: a blank is a character too.
QList<CountryModel> narrowed(const QList<CountryModel>& list, const QString& text);
QList<StateModel> narrowed(const QList<StateModel>& list, const QString& text);
QList<CityModel> narrowed(const QList<CityModel>& list, const QString& text);
QList<IspModel> narrowed(const QList<IspModel>& list, const QString& text);
QList<PostalModel> narrowed(const QList<PostalModel>& list, const QString& text);

// The countries a "Limit Country" setting names, in its order: each part
// between commas picks the first country whose code equals it ignoring case.
// Parts are not trimmed; a part naming no country is skipped, a country
// named twice is listed twice. An empty setting gives every country.
QList<CountryModel> limitedCountries(const QList<CountryModel>& countries, const QString& limit);

// The states of one country (the first with that code), or of every
// country in table order when none is given.
QList<StateModel> statesOf(const QList<CountryModel>& countries,
                           const std::optional<QString>& country);
// The cities of one state of one country, of every state of one country, of
// the first state with that code in any country, or of everything.
QList<CityModel> citiesOf(const QList<CountryModel>& countries,
                          const std::optional<QString>& country,
                          const std::optional<QString>& state);
// The ISPs stored under the country, or every list in table order when none
// is given. An absent key gives nothing: ISPs never fall back.
QList<IspModel> ispsOf(const KeyedLists<IspModel>& table, const std::optional<QString>& country);
// The postal codes under the country; an absent key falls back on the
// "__all__" list, else on every list. No country gives every list.
QList<PostalModel> postalsOf(const KeyedLists<PostalModel>& table,
                             const std::optional<QString>& country);

// The code of the first country holding a state with that code; empty if none.
QString countryOfState(const QList<CountryModel>& countries, const QString& state);
// The (country, state) codes of the first state holding the city. A preferred
// country is searched first, then the first state with the preferred code of
// each country, then everything; a preference that finds nothing does not
// stop the later searches. Two empty texts when no state holds the city.
QPair<QString, QString> countryAndStateOfCity(const QList<CountryModel>& countries,
                                              const QString& city,
                                              const std::optional<QString>& preferCountry,
                                              const std::optional<QString>& preferState);

}  // namespace kiv::ui::location_lists
