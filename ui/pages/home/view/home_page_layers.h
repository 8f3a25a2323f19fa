#pragma once

#include <QProperty>
#include <QRect>

#include <span>
#include <variant>

#include "pages/home/viewmodel/root_page_chrome.h"

class QWidget;

namespace kiv::ui {

class HomePageController;

// The overlays of the root page, from the bottom up; the main view lies
// under all of them. A later layer lies above an earlier one and takes a
// tap first where they overlap.
enum class Layer {
  PortForwardList,
  InvalidList,
  MessageView,
  NoteView,
  GroupTip,
  PortCheckTip,
  PersonalCenter,
  ExtractNumMenu,
  LocalAddressMenu,
  AutoRefreshMenu,
  DefaultBillingMenu,
  LanguageMenu,
  UpdateView,
  ActivePopup,
  BillingPanel,
  PartnerView,
  NoticeCard,
  Count
};

// What shows a layer: a menu or an overlay of the root page's chrome.
using LayerFlag = std::variant<RootPageChrome::Menu, RootPageChrome::Overlay>;

// One layer: the flag that shows it, where its view lies, and how the view
// is built. A slot without a view factory waits for its view: giving it one
// here is all a new overlay needs.
struct LayerRow {
  Layer layer;
  // Shown exactly while this menu or overlay of the root page's chrome is open.
  LayerFlag flag;
  // The view's place in a window of the given size; may read the view's
  // own height, where the control that opens it stands on the page, and
  // the controller (for a menu whose opener is not on screen).
  QRect (*place)(const HomePageController& controller, QSize window, const QWidget& view);
  // Builds the view; null while the overlay has none.
  QWidget* (*make)(HomePageController& controller, QWidget* parent);
};

// Every layer, in the order of Layer.
std::span<const LayerRow> homePageLayers();
const LayerRow& layerRow(Layer layer);
// Whether the menu or overlay is open.
const QProperty<bool>& isShown(const RootPageChrome& chrome, LayerFlag flag);

}  // namespace kiv::ui
