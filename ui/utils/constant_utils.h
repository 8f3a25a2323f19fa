#pragma once

#include <QList>
#include <QString>

namespace kiv::ui {

// Text size of ordinary list text.
inline constexpr double textNormalFont = 12.0;
// Height of a filter drop-down list.
inline constexpr double filterDropdownHeight = 180.0;

// One column of a list header: its title and width (0: takes the rest).
struct HeaderColumn {
  QString title{};
  int width = 0;

  friend bool operator==(const HeaderColumn&, const HeaderColumn&) = default;
};

// Header columns of the line list and of the favourites. The titles are
// translated when a list is first asked for and kept from then on, so a later
// change of language does not change them.
const QList<HeaderColumn>& proxyListSort();
const QList<HeaderColumn>& favoriteListSort();

}  // namespace kiv::ui
