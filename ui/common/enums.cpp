/*
 * Maps the enumerations to fixed texts: a bare lower-case word for a method, or the enumeration's
 * name and the value's name.
 */
#include "common/enums.h"

namespace kiv::ui {

QString methodText(Method method) {
  return method == Method::POST ? QStringLiteral("post") : QStringLiteral("get");
}

QString toString(Method method) {
  return method == Method::POST ? QStringLiteral("Method.POST") : QStringLiteral("Method.GET");
}

QString toString(SetPortType type) {
  switch (type) {
    case SetPortType::fromTodayList:
      return QStringLiteral("SetPortType.fromTodayList");
    case SetPortType::fromProxyList:
      return QStringLiteral("SetPortType.fromProxyList");
    case SetPortType::other:
      return QStringLiteral("SetPortType.other");
    case SetPortType::fromFavoriteList:
      return QStringLiteral("SetPortType.fromFavoriteList");
  }
  // Reached only by a number cast to the type that matches no enumerator. Without a default label,
  // the compiler can warn when a new enumerator has no case.
  return {};
}

QString toString(LoadingStatus status) {
  return status == LoadingStatus::STABLE ? QStringLiteral("LoadingStatus.STABLE")
                                         : QStringLiteral("LoadingStatus.LOADING");
}

}  // namespace kiv::ui
