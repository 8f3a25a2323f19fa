#pragma once

// Raises and lowers the root page's menus and overlays one by one, leaving
// the others as they are: several menus up at once is a state no operation
// makes, and the cases that close them start from it.

#include "pages/home/viewmodel/root_page_chrome.h"

namespace kiv::ui {

struct RootPageChromeProbe {
  static void setOpen(RootPageChrome& chrome, RootPageChrome::Menu menu, bool open) {
    chrome.menus_[RootPageChrome::index(menu)] = open;
  }
  static void setOpen(RootPageChrome& chrome, RootPageChrome::Overlay overlay, bool open) {
    chrome.setOpen(overlay, open);
  }
};

}  // namespace kiv::ui
