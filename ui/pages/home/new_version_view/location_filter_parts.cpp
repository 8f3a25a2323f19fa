/*
 * Supplies the building blocks of a location filter form: the five location fields, the column and
 * row layouts, the text buttons and the IP range inputs. LocationFields ties each field to its
 * level, sending edits to the form's callback and taps to the menus controller, while the flags it
 * shows come from the search view model. The rest are free functions without state, so the form
 * that calls them keeps the widgets and must call the retranslate and toggle helpers again when
 * something changes.
 */
#include "pages/home/new_version_view/location_filter_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "lang/tr.h"
#include "pages/home/controller/root_menus_part.h"
#include "pages/home/viewmodel/root_page_chrome.h"
#include "widget/bindings.h"
#include "widget/location_field.h"
#include "widget/theme_icons.h"

namespace kiv::ui {
namespace {

constexpr int kRowSpacing = 10;
constexpr int kRangeFieldWidth = 160;

// The first string completes the field's name and the second is the key of its hint. They differ
// for one level: "Isp" in the name, "ISP" in the hint.
struct LevelNames {
  const char* name;
  const char* hintKey;
};

// In LocationLevel order.
constexpr std::array<LevelNames, 5> kLevelNames{
    {{"Country", "Country"}, {"State", "State"}, {"City", "City"}, {"Isp", "ISP"}, {"Zip", "Zip"}}};

}  // namespace

LocationFields::LocationFields(HomeSearchViewModel& search, RootMenusPart& menus,
                               const RootPageChrome& chrome, QString prefix, Edited edited)
    : search_(search),
      menus_(menus),
      chrome_(chrome),
      prefix_(std::move(prefix)),
      edited_(std::move(edited)) {}

// Makes the field for one level and remembers it in fields_ under the level's number. Adding the
// same level again replaces the remembered pointer, not the earlier widget.
LocationField* LocationFields::add(LocationLevel level, TextEditingController& text,
                                   QWidget* parent) {
  HomeSearchViewModel& s = search_;
  const LevelNames& names = kLevelNames[static_cast<int>(level)];
  // The callbacks capture a copy of the edit function and a reference to the menus, not this
  // object. So they don't depend on the LocationFields living on, but the menus must outlive the
  // field.
  LocationField::Actions actions{
      .edited = [edited = edited_, level](const QString& now) { edited(level, now); },
      .tapped = [&menus = menus_, level] { menus.tapLocationField(level); },
      .arrowTapped = [&menus = menus_, level] { menus.toggleLocationDropDown(level); }};
  // The zip's arrow has no hover colour.
  const LocationField::Values values{text, s.dropDownFlag(level), s.arrowHovered(level),
                                     chrome_.isDark(), level != LocationLevel::Postal};
  auto* field = new LocationField(prefix_ + QLatin1String(names.name), names.hintKey, values,
                                  std::move(actions), parent);
  field->setFixedWidth(kWidth);
  fields_[static_cast<int>(level)] = field;
  return field;
}

void LocationFields::addTo(QHBoxLayout* layout, LocationPicker& picker,
                           std::initializer_list<LocationLevel> levels, QWidget* row) {
  // The fields appear from left to right in the order of the list, each bound to the picker's text
  // for its own level.
  for (LocationLevel level : levels) layout->addWidget(add(level, picker.text(level), row));
}

// Giving the widget to the layout's constructor installs the layout on it, so the widget must not
// have one yet. It then owns the layout.
QVBoxLayout* filterColumnLayout(QWidget* form) {
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  return layout;
}

QHBoxLayout* filterRowLayout(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  return layout;
}

// The button comes without text or icon; the caller sets both, and the text again after a language
// change.
QToolButton* filterTextButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize({16, 16});
  return button;
}

// Only the icon is kept up to date here. isDark is held by reference and must outlive the button.
QToolButton* clearFiltersButton(const QString& name, const QProperty<bool>& isDark,
                                QWidget* parent) {
  QToolButton* button = filterTextButton(name, parent);
  bindCall(
      button,
      [button, &isDark] { button->setIcon(themeIcon(QStringLiteral("erase"), isDark.value())); },
      isDark);
  return button;
}

// Sets the state once and binds nothing, so it must be called again whenever the expansion, the
// theme or the language changes.
void showExpandToggle(QToolButton* toggle, bool expanded, bool dark) {
  toggle->setText(trKey(expanded ? "retract" : "expand"));
  toggle->setIcon(themeIcon(expanded ? QStringLiteral("retract") : QStringLiteral("expand"), dark));
}

QLineEdit* ipRangeField(const QString& name, TextEditingController& text, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setFixedWidth(kRangeFieldWidth);
  // The pattern limits the characters, not the form: "88.88." and an empty field are both
  // accepted, so a partial address can be typed, while a letter is refused.
  field->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
  bindText(field, text);
  return field;
}

// Places both ends of the range around a dash. The dash gets no translation, so nothing needs to
// keep a pointer to it.
void addIpRange(QHBoxLayout* layout, QLineEdit* start, QLineEdit* end, QWidget* row) {
  layout->addWidget(start);
  auto* dash = new QLabel(QStringLiteral("-"), row);
  dash->setObjectName(QStringLiteral("RangeDash"));
  layout->addWidget(dash);
  layout->addWidget(end);
}

// The hints are an example range and go through trKey() too, so the form calls this on each
// language change.
void retranslateIpRange(QLineEdit* start, QLineEdit* end) {
  start->setPlaceholderText(trKey("88.88.0.0"));
  end->setPlaceholderText(trKey("88.88.255.255"));
}

}  // namespace kiv::ui
