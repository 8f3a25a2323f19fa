#pragma once

#include <QString>

namespace kiv::ui {

// HTTP method of a request; the request layer sends POST only.
enum class Method { POST, GET };

// Where a port binding comes from; `other` is the silent re-binding of the
// stored port rows after the engine starts.
enum class SetPortType { fromTodayList, fromProxyList, other, fromFavoriteList };

// State of a list that loads more rows while scrolling.
enum class LoadingStatus { STABLE, LOADING };

// "post" or "get".
QString methodText(Method method);

// Text forms: the enumeration's name, a dot and the value's name
// ("SetPortType.fromTodayList").
QString toString(Method method);
QString toString(SetPortType type);
QString toString(LoadingStatus status);

}  // namespace kiv::ui
