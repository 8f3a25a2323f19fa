#pragma once

namespace kiv::ui {

class HomePageController;

// Puts a list's saved filter back into its location picker when the list's
// tab becomes visible, so the fields show what was last searched there.
class KIVProxyTypeSwitchUtil {
 public:
  // Type 1 the line list, 2 the today list, 3 the favourites (all into the
  // filter bar), 4 the extraction-link form; any other type does nothing.
  // The saved country, state and city are searched and picked again, the
  // ISP searched, then every text set from the filter (the picks only narrow
  // the drop-downs: the texts are the filter's as saved).
  static void kivProxyTypeClick(HomePageController& controller, int type);
};

}  // namespace kiv::ui
