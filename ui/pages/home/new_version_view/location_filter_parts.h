#pragma once

#include <QProperty>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

#include "pages/home/viewmodel/home_search_view_model.h"

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kiv::ui {

class LocationField;
class RootMenusPart;
class RootPageChrome;
class TextEditingController;

// The parts the location forms share: the rotating-IP filter bar, the
// auto-proxy conditions and the extraction-link form.

// The location fields of one form, each kWidth wide and named
// "<prefix>Country", "<prefix>State", "<prefix>City", "<prefix>Isp" or
// "<prefix>Zip". A press in a field or on its arrow goes to the root page's
// menus; the form says what an edit does.
class LocationFields {
 public:
  static constexpr int kWidth = 227;
  using Edited = std::function<void(LocationLevel level, const QString& text)>;

  LocationFields(HomeSearchViewModel& search, RootMenusPart& menus, const RootPageChrome& chrome,
                 QString prefix, Edited edited);

  // Builds the field of that level in `parent`; the caller lays it out.
  LocationField* add(LocationLevel level, TextEditingController& text, QWidget* parent);
  // Builds the fields of `levels`, showing the picker's texts, into `row`'s layout.
  void addTo(QHBoxLayout* layout, LocationPicker& picker,
             std::initializer_list<LocationLevel> levels, QWidget* row);
  LocationField* at(LocationLevel level) const { return fields_[static_cast<int>(level)]; }

 private:
  HomeSearchViewModel& search_;
  RootMenusPart& menus_;
  const RootPageChrome& chrome_;
  QString prefix_;
  Edited edited_;
  std::array<LocationField*, 5> fields_{};
};

// The rows of a form, one under the other, with the forms' gap.
QVBoxLayout* filterColumnLayout(QWidget* form);
// A row of a form: no margins, the forms' gap between its parts.
QHBoxLayout* filterRowLayout(QWidget* row);
// A flat button with its text beside a 16 px icon.
QToolButton* filterTextButton(const QString& name, QWidget* parent);
// "Clear filters" with the theme's eraser; the form sets its text.
QToolButton* clearFiltersButton(const QString& name, const QProperty<bool>& isDark,
                                QWidget* parent);
// The expand toggle as the form stands: "retract" and its arrow while
// expanded, else "expand".
void showExpandToggle(QToolButton* toggle, bool expanded, bool dark);

// One end of an IP range: digits and dots only, showing and keeping `text`.
QLineEdit* ipRangeField(const QString& name, TextEditingController& text, QWidget* parent);
// The two ends with the dash between them, in `row`'s layout.
void addIpRange(QHBoxLayout* layout, QLineEdit* start, QLineEdit* end, QWidget* row);
void retranslateIpRange(QLineEdit* start, QLineEdit* end);

}  // namespace kiv::ui
