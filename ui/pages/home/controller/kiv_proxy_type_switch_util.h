#pragma once

namespace kiv::ui {

class HomePageController;

// Puts a list's saved filter back into its location picker when the list's
// tab becomes visible, so the fields show what was last searched there.
class KIVProxyTypeSwitchUtil {
 public:
  // The type is a tab's number (Tab): the line, today and favourite tabs
  // restore the filter bar from their filters, the auto-proxy tab the
  // extraction-link form; any other type does nothing. See
  // LocationPicker::restore for what a restore does.
  static void kivProxyTypeClick(HomePageController& controller, int type);
};

}  // namespace kiv::ui
