/*
 * Decides for each overlay above the main view which flag shows it, where it lies and how it is
 * built. A table near the end ties these together: a row's placement function returns a rectangle
 * in page coordinates, and its factory wires the view to the controller's parts. Menu placement
 * first looks for the opening control among the page's children and falls back to a fixed position
 * when none is on screen. Rows are found by the layer's number, so table and enum must keep the
 * same order, which is checked at compile time.
 */
#include "pages/home/view/home_page_layers.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/batch_binding_part.h"
#include "pages/home/controller/favorites_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/personal_center_part.h"
#include "pages/home/controller/port_bindings.h"
#include "pages/home/controller/provider_data_part.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/controller/today_list_part.h"
#include "pages/home/new_version_view/active_popup_view.h"
#include "pages/home/new_version_view/kivProxy_personal_center_view.h"
#include "pages/home/view/billing_panel_view.h"
#include "pages/home/view/home_group_tip_view.h"
#include "pages/home/view/home_invalid_list_view.h"
#include "pages/home/view/home_message_view.h"
#include "pages/home/view/home_note_view.h"
#include "pages/home/view/home_partner_view.h"
#include "pages/home/view/home_port_forward_list_view.h"
#include "pages/home/view/home_tip_view.h"
#include "pages/home/view/home_update_view.h"
#include "pages/home/view/notice_card_view.h"
#include "pages/home/view/overlay_menu.h"
#include "pages/home/view/root_page_menus.h"

namespace kiv::ui {
namespace {

using C = HomePageController;

bool english(const C& c) { return c.chrome.languageCode().value() == QLatin1String("en"); }

// A view's height at its width: the overlays whose height follows their rows.
int heightOf(const QWidget& view, int width) {
  // A view without a height-for-width rule answers with its size hint, which takes no account of
  // the width passed in.
  return view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
}

QRect wholeWindow(const C&, QSize window, const QWidget&) { return QRect({0, 0}, window); }

// Distances from the window's edges: where a menu opens when the control
// that opens it is not on screen (its flag raised from elsewhere).
QRect fromTopRight(QSize window, int top, int right, QSize size) {
  // The right distance is measured to the menu's right edge, so its width comes off too: in a
  // window 1200 wide, a menu 100 wide with right 15 starts at 1200 - 15 - 100 = 1085.
  return QRect({window.width() - right - size.width(), top}, size);
}
QRect fromBottomLeft(QSize window, int bottom, int left, QSize size) {
  return QRect({left, window.height() - bottom - size.height()}, size);
}

// Between a menu and the control that opened it.
constexpr int kGap = 4;

// Where the control of that name lies on the page, when it is on screen.
// Several panes have one of the same name; only one is shown at a time.
std::optional<QRect> openerOf(const QWidget& view, const char* name) {
  // The search starts at the view's parent, since the openers sit elsewhere on the page and not
  // inside the view. A view without a parent gets the caller's fallback position.
  const QWidget* page = view.parentWidget();
  if (page == nullptr) return std::nullopt;
  for (const QWidget* opener : page->findChildren<QWidget*>(QLatin1String(name))) {
    // isVisibleTo leaves the page's own visibility out, so an opener is found even while the
    // window is still hidden. The first visible match wins, and its corner is mapped to page
    // coordinates because it may be nested several widgets deep.
    if (opener->isVisibleTo(page)) return QRect(opener->mapTo(page, QPoint(0, 0)), opener->size());
  }
  return std::nullopt;
}

// Kept inside the window, so a long text on a narrow opener cannot push a
// menu off its edge.
QRect inside(QSize window, QRect menu) {
  // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow; a
  // menu wider than the window therefore starts at 0. Otherwise a menu 100 wide at 950 in a window
  // 1000 wide moves back to 900.
  menu.moveLeft(std::clamp(menu.left(), 0, std::max(0, window.width() - menu.width())));
  menu.moveTop(std::clamp(menu.top(), 0, std::max(0, window.height() - menu.height())));
  return menu;
}

// Menus that open downwards start at their opener's left or end at its
// right; those of the bottom bar open upwards.
QRect belowLeft(QSize window, QRect opener, QSize size) {
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: an opener at top 20 and
  // 30 high has bottom 49, and the menu starts at 49 + 1 + 4 = 54.
  return inside(window, {{opener.left(), opener.bottom() + 1 + kGap}, size});
}
QRect belowRight(QSize window, QRect opener, QSize size) {
  // right() is inclusive as well. An opener from 900 to 999 and a menu 65 wide give 999 + 1 - 65 =
  // 935, so both end on the same column.
  return inside(window, {{opener.right() + 1 - size.width(), opener.bottom() + 1 + kGap}, size});
}
QRect aboveLeft(QSize window, QRect opener, QSize size) {
  // The menu's height is taken off so that it ends just short of the opener: with the opener at
  // 700 and a height of 120 it starts at 576 and leaves the gap of 4.
  return inside(window, {{opener.left(), opener.top() - kGap - size.height()}, size});
}

// Under the top bar's user box.
QRect personalCenter(const C&, QSize window, const QWidget& view) {
  const int width = KIVProxyPersonalCenterView::kWidth;
  const QSize size{width, heightOf(view, width)};
  if (const auto box = openerOf(view, "UserBox")) return belowRight(window, *box, size);
  return fromTopRight(window, 60, 120, size);
}

// Above the bottom bar's count and "LAN" boxes.
QRect extractNumMenu(const C& c, QSize window, const QWidget& view) {
  const QSize size{90, 120};
  if (const auto box = openerOf(view, "ExtractNumBox")) return aboveLeft(window, *box, size);
  // The left distance differs by language, 280 in English and 275 otherwise. In a window 800 high
  // the top is 800 - 55 - 120 = 625.
  return fromBottomLeft(window, 55, english(c) ? 280 : 275, size);
}
QRect localAddressMenu(const C& c, QSize window, const QWidget& view) {
  // One row per distinct address: two rows make 60.
  constexpr int kRowHeight = 26;
  const auto* menu = qobject_cast<const OverlayMenu*>(&view);
  // The height depends on the menu's rows, so it is right only for the rows present when the
  // placement runs. A view that is not an OverlayMenu gets the two-row height.
  const QSize size{110, menu != nullptr ? menu->heightFor(kRowHeight) : 60};
  if (const auto box = openerOf(view, "LocalAddressBox")) return aboveLeft(window, *box, size);
  return fromBottomLeft(window, 55, english(c) ? 855 : 850, size);
}

// Under the filter bar's "Auto Refresh" control, beside the gear.
QRect autoRefreshMenu(const C& c, QSize window, const QWidget& view) {
  const QSize size{65, 150};
  if (const auto button = openerOf(view, "AutoRefreshButton")) {
    return belowRight(window, *button, size);
  }
  // Without the button to measure from, the expanded filter bar has to be allowed for by hand: it
  // puts the menu 45 lower, at 265 instead of 220.
  return fromTopRight(window, c.chrome.isFilterExpanded().value() ? 265 : 220, 65, size);
}

// Under the settings pane's default-billing selector, as wide as it.
QRect defaultBillingMenu(const C&, QSize window, const QWidget& view) {
  constexpr int kHeight = 70;
  if (const auto selector = openerOf(view, "DefaultBillingSelector")) {
    return belowLeft(window, *selector, {selector->width(), kHeight});
  }
  return {240, 420, 405, kHeight};
}

// Beside the personal centre's "Language" row, on the side with room.
QRect languageMenu(const C&, QSize window, const QWidget& view) {
  const QSize size{100, 70};
  const auto row = openerOf(view, "LanguageRow");
  const auto panel = openerOf(view, "KIVProxyPersonalCenterView");
  // Both rectangles are needed, the row for the height and the panel for the side. With the
  // personal centre closed neither can be relied on, so the fixed corner is used.
  if (!row || !panel) return fromTopRight(window, 210, 15, size);
  // In a window 1200 wide, a panel ending at column 999 gives right = 1004, and 1004 + 100 fits.
  // One spanning 850 to 1149 gives 1154, which would end at 1254, so the menu goes left of the
  // panel, to 850 - 4 - 100 = 746.
  const int right = panel->right() + 1 + kGap;
  const int left =
      right + size.width() <= window.width() ? right : panel->left() - kGap - size.width();
  return inside(window, {{left, row->top()}, size});
}

// Under the top bar's balance box.
QRect billingPanel(const C& c, QSize window, const QWidget& view) {
  const QSize size{BillingPanelView::kWidth, BillingPanelView::kHeight};
  if (const auto box = openerOf(view, "BalanceBox")) return belowLeft(window, *box, size);
  // Only the fallback depends on the language; a balance box on screen gives its own position.
  const bool chinese = c.chrome.languageCode().value() == QLatin1String("zh");
  return {{chinese ? 330 : 360, 70}, size};
}

QRect partnerPanel(const C&, QSize window, const QWidget&) {
  return {window.width() - HomePartnerView::kWidth, 0, HomePartnerView::kWidth, window.height()};
}

QRect noticeCard(const C&, QSize window, const QWidget& view) {
  const int width = NoticeCardView::kWidth;
  return fromTopRight(window, 20, 20, {width, heightOf(view, width)});
}

// The factories dereference the controller's parts at once, so those must exist before a layer is
// built. The views receive them by reference, and the parent passed on decides which widget owns
// the view.
QWidget* makeNoteView(C& controller, QWidget* parent) {
  return new HomeNoteView(controller.chrome, controller.dialogFields, *controller.favorites, parent);
}

QWidget* makeBillingPanel(C& controller, QWidget* parent) {
  return new BillingPanelView(controller.chrome, *controller.account, parent);
}

QWidget* makeNoticeCard(C& controller, QWidget* parent) {
  return new NoticeCardView(controller.chrome, *controller.providerData, parent);
}

QWidget* makeTipView(C& controller, QWidget* parent) {
  return new HomeTipView(controller.chrome, *controller.dialogs, *controller.providerData,
                         *controller.today, parent);
}

QWidget* makeUpdateView(C& controller, QWidget* parent) {
  return new HomeUpdateView(*controller.providerData, *controller.pages,
                            controller.services().images, parent);
}

QWidget* makeMessageView(C& controller, QWidget* parent) {
  return new HomeMessageView(controller.chrome, *controller.providerData, *controller.pages,
                             controller.services().images, parent);
}

QWidget* makeGroupTip(C& controller, QWidget* parent) {
  return new HomeGroupTipView(controller.chrome, *controller.account, *controller.batchBinding,
                              *controller.providerData, parent);
}

QWidget* makeInvalidList(C& controller, QWidget* parent) {
  return new HomeInvalidListView(controller.chrome, *controller.dialogs, *controller.portBindings,
                                 *controller.today, parent);
}

QWidget* makePortForwardList(C& controller, QWidget* parent) {
  return new HomePortForwardListView(controller.chrome, *controller.dialogs,
                                     *controller.portBindings, controller.localAddress, parent);
}

QWidget* makePersonalCenter(C& controller, QWidget* parent) {
  return new KIVProxyPersonalCenterView(controller.chrome, *controller.account,
                                        *controller.personalCenter, parent);
}

// The activity pop-up and the partners panel: the provider's pictures and pages.
QWidget* makeActivePopup(C& controller, QWidget* parent) {
  return new ActivePopupView(controller.chrome, *controller.providerData, *controller.pages,
                             controller.services().images, parent);
}

QWidget* makePartnerView(C& controller, QWidget* parent) {
  return new HomePartnerView(controller.chrome, *controller.providerData, *controller.pages,
                             *controller.personalCenter, controller.services().images, parent);
}

using Menu = RootPageChrome::Menu;
using Overlay = RootPageChrome::Overlay;

// Position in this table is both the lookup index and the stacking order, so moving a row means
// moving its enumerator too. The second column takes a Menu or an Overlay, and the variant
// remembers which of the two it was.
constexpr std::array<LayerRow, static_cast<size_t>(Layer::Count)> kLayers{{
    {Layer::PortForwardList, Overlay::PortForwardList, wholeWindow, makePortForwardList},
    {Layer::InvalidList, Overlay::InvalidList, wholeWindow, makeInvalidList},
    {Layer::MessageView, Overlay::Messages, wholeWindow, makeMessageView},
    {Layer::NoteView, Overlay::Note, wholeWindow, makeNoteView},
    {Layer::GroupTip, Overlay::GroupTip, wholeWindow, makeGroupTip},
    {Layer::PortCheckTip, Overlay::PortCheckTip, wholeWindow, makeTipView},
    {Layer::PersonalCenter, Menu::PersonalCenter, personalCenter, makePersonalCenter},
    {Layer::ExtractNumMenu, Menu::ExtractNum, extractNumMenu, makeExtractNumMenu},
    {Layer::LocalAddressMenu, Menu::LocalAddress, localAddressMenu, makeLocalAddressMenu},
    {Layer::AutoRefreshMenu, Menu::AutoRefresh, autoRefreshMenu, makeAutoRefreshMenu},
    {Layer::DefaultBillingMenu, Menu::DefaultBilling, defaultBillingMenu, makeDefaultBillingMenu},
    {Layer::LanguageMenu, Menu::Language, languageMenu, makeLanguageMenu},
    {Layer::UpdateView, Overlay::Update, wholeWindow, makeUpdateView},
    {Layer::ActivePopup, Overlay::ActivePopup, wholeWindow, makeActivePopup},
    {Layer::BillingPanel, Menu::BillingPanel, billingPanel, makeBillingPanel},
    {Layer::PartnerView, Overlay::Partners, partnerPanel, makePartnerView},
    {Layer::NoticeCard, Overlay::NoticeCard, noticeCard, makeNoticeCard},
}};

// Also catches a forgotten row: the array is sized by Layer::Count, so a missing initialiser
// leaves a zeroed last row whose layer is 0 and not its index, and the build stops.
constexpr bool rowsFollowTheEnum() {
  for (size_t i = 0; i < kLayers.size(); ++i) {
    if (static_cast<size_t>(kLayers[i].layer) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheEnum(), "one row per layer, bottom up");

}  // namespace

std::span<const LayerRow> homePageLayers() { return kLayers; }

// The index is not checked, so Layer::Count must not be passed; it is one past the last row.
const LayerRow& layerRow(Layer layer) { return kLayers[static_cast<size_t>(layer)]; }

const QProperty<bool>& isShown(const RootPageChrome& chrome, LayerFlag flag) {
  // The variant's type picks the matching isOpen overload. The return type is spelled out because
  // a deduced one would drop the reference, while callers need the chrome's own property to follow
  // its changes.
  return std::visit(
      [&chrome](auto which) -> const QProperty<bool>& { return chrome.isOpen(which); }, flag);
}

}  // namespace kiv::ui
