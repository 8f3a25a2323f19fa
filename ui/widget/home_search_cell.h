#pragma once

#include <QProperty>
#include <QString>
#include <QStyledItemDelegate>

#include "model/country_model.h"
#include "model/isp_model.h"
#include "model/postal_model.h"
#include "model/setting_language_model.h"

namespace kiv::ui {

// What one row of a location drop-down shows, from the left: the country's
// flag (country rows only), a label, and the country's name beside it
// (country rows only).
struct SearchRow {
  QString flag{};
  QString label{};
  QString name{};
  // The label's column; 0 lets it take the row's whole width.
  int labelWidth = 0;
};

// Countries show their code in brackets beside their English name, states,
// cities and records of languages their code or name; a state's or a city's
// code, not its name, is what the pickers search and pick.
SearchRow searchRowOf(const CountryModel& country);
SearchRow searchRowOf(const StateModel& state);
SearchRow searchRowOf(const CityModel& city);
SearchRow searchRowOf(const IspModel& isp);
SearchRow searchRowOf(const PostalModel& postal);
SearchRow searchRowOf(const SettingLanguageModel& language);

// The roles under which a drop-down's model hands a row to HomeSearchCell
// (the label is the display text).
enum SearchRowRole { kSearchFlagRole = Qt::UserRole, kSearchNameRole, kSearchLabelWidthRole };

// Draws one drop-down row, 36 high: single-line texts cut with an ellipsis,
// a highlight under the pointer, in the theme that `isDark` names.
class HomeSearchCell : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 36;

  HomeSearchCell(const QProperty<bool>& isDark, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QProperty<bool>& isDark_;
};

}  // namespace kiv::ui
