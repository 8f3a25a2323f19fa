#pragma once

#include <QObject>
#include <QProperty>

namespace kiv::ui {

// The location pickers of the filter bar, the auto-proxy form and the API
// form. The three share one set of drop-down flags, so only the drop-down of
// the visible form is ever open.
class HomeSearchViewModel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Lowers the five drop-down flags.
  void closeDropDowns();

  QProperty<bool> showCountrySearch{false};
  QProperty<bool> showStateSearch{false};
  QProperty<bool> showCitySearch{false};
  QProperty<bool> showIspSearch{false};
  QProperty<bool> showPostalSearch{false};

  // The auto-proxy loop runs; the billing switch asks before it pauses it.
  QProperty<bool> isAutoProxyRunning{false};
};

}  // namespace kiv::ui
