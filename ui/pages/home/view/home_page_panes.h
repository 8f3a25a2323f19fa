#pragma once

class QWidget;

namespace kiv::ui {

class HomePageController;
class IspProxyPane;
class KivProxyView;

// The root page's bottom layer, built from the parts each of its views shows:
// the left column and the three panes with their top bars.
KivProxyView* makeMainView(HomePageController& controller, QWidget* parent);

// The rotating-IP pane: its tab bar, the five tabs' views and the bottom bar.
IspProxyPane* makeIspProxyPane(HomePageController& controller, QWidget* parent);

}  // namespace kiv::ui
