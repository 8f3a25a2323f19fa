#include "pages/home/view/home_page_layers.h"

#include <QWidget>

#include <array>

#include "pages/home/controller/home_page_controller.h"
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
#include "pages/home/view/root_page_menus.h"

namespace kiv::ui {
namespace {

using C = HomePageController;

bool english(const C& c) { return c.languageCode.value() == QLatin1String("en"); }

// A view's height at its width: the overlays whose height follows their rows.
int heightOf(const QWidget& view, int width) {
  return view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
}

QRect wholeWindow(const C&, QSize window, const QWidget&) { return QRect({0, 0}, window); }

// Distances from the window's edges, as the menus are placed next to the
// controls that open them.
QRect fromTopRight(QSize window, int top, int right, QSize size) {
  return QRect({window.width() - right - size.width(), top}, size);
}
QRect fromBottomLeft(QSize window, int bottom, int left, QSize size) {
  return QRect({left, window.height() - bottom - size.height()}, size);
}

// Under the top bar's user box.
QRect personalCenter(const C&, QSize window, const QWidget& view) {
  const int width = KIVProxyPersonalCenterView::kWidth;
  return fromTopRight(window, 60, 120, {width, heightOf(view, width)});
}

// Above the bottom bar's count and "LAN" controls, which sit 5 further left
// in the longer languages.
QRect extractNumMenu(const C& c, QSize window, const QWidget&) {
  return fromBottomLeft(window, 55, english(c) ? 280 : 275, {90, 120});
}
QRect localAddressMenu(const C& c, QSize window, const QWidget&) {
  return fromBottomLeft(window, 55, english(c) ? 855 : 850, {110, 60});
}

// Under the filter bar's gear, which moves down with the bar's second row.
QRect autoRefreshMenu(const C& c, QSize window, const QWidget&) {
  return fromTopRight(window, c.isFilterExpanded.value() ? 265 : 220, 65, {65, 150});
}

// Under the settings pane's default-billing selector, as wide as it. The
// selector is found by its name, so the menu follows the pane's layout.
QRect defaultBillingMenu(const C&, QSize, const QWidget& view) {
  constexpr int kGap = 4;
  constexpr int kHeight = 70;
  const QWidget* page = view.parentWidget();
  const auto* selector = page != nullptr
                             ? page->findChild<QWidget*>(QStringLiteral("DefaultBillingSelector"))
                             : nullptr;
  if (selector == nullptr || !selector->isVisibleTo(page)) return {240, 420, 405, kHeight};
  const QPoint below = selector->mapTo(page, QPoint(0, selector->height() + kGap));
  return {below, QSize(selector->width(), kHeight)};
}

// Beside the personal centre's "Language" row.
QRect languageMenu(const C&, QSize window, const QWidget&) {
  return fromTopRight(window, 210, 15, {100, 70});
}

// Under the top bar's balance box, which is narrower in Chinese.
QRect billingPanel(const C& c, QSize, const QWidget&) {
  const bool chinese = c.languageCode.value() == QLatin1String("zh");
  return {chinese ? 330 : 360, 70, BillingPanelView::kWidth, BillingPanelView::kHeight};
}

QRect partnerPanel(const C&, QSize window, const QWidget&) {
  return {window.width() - HomePartnerView::kWidth, 0, HomePartnerView::kWidth, window.height()};
}

QRect noticeCard(const C&, QSize window, const QWidget& view) {
  const int width = NoticeCardView::kWidth;
  return fromTopRight(window, 20, 20, {width, heightOf(view, width)});
}

template <class View>
QWidget* make(C& controller, QWidget* parent) {
  return new View(controller, parent);
}

constexpr std::array<LayerRow, static_cast<size_t>(Layer::Count)> kLayers{{
    {Layer::PortForwardList, &C::showPortForwardList, wholeWindow, make<HomePortForwardListView>},
    {Layer::InvalidList, &C::showInvalidList, wholeWindow, make<HomeInvalidlistView>},
    {Layer::MessageView, &C::showMessageView, wholeWindow, make<HomeMessageView>},
    {Layer::NoteView, &C::showNoteView, wholeWindow, make<HomeNoteView>},
    {Layer::GroupTip, &C::showGroupTipView, wholeWindow, make<HomeGroupTipView>},
    {Layer::PortCheckTip, &C::showTipView, wholeWindow, make<HomeTipView>},
    {Layer::PersonalCenter, &C::showPersonalCenter, personalCenter,
     make<KIVProxyPersonalCenterView>},
    {Layer::ExtractNumMenu, &C::showExtractNumMenu, extractNumMenu, makeExtractNumMenu},
    {Layer::LocalAddressMenu, &C::showLocalAddressMenu, localAddressMenu, makeLocalAddressMenu},
    {Layer::AutoRefreshMenu, &C::showAutoRefreshMenu, autoRefreshMenu, makeAutoRefreshMenu},
    {Layer::DefaultBillingMenu, &C::showDefaultBillingMenu, defaultBillingMenu,
     makeDefaultBillingMenu},
    {Layer::LanguageMenu, &C::showLanguageMenu, languageMenu, makeLanguageMenu},
    {Layer::UpdateView, &C::showUpdateView, wholeWindow, make<HomeUpdateView>},
    {Layer::ActivePopup, &C::showActivePopup, wholeWindow, make<ActivePopupView>},
    {Layer::BillingPanel, &C::showBillingPanel, billingPanel, make<BillingPanelView>},
    {Layer::PartnerView, &C::showPartnerView, partnerPanel, make<HomePartnerView>},
    {Layer::NoticeCard, &C::showNoticeCard, noticeCard, make<NoticeCardView>},
}};

constexpr bool rowsFollowTheEnum() {
  for (size_t i = 0; i < kLayers.size(); ++i) {
    if (static_cast<size_t>(kLayers[i].layer) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheEnum(), "one row per layer, bottom up");

}  // namespace

std::span<const LayerRow> homePageLayers() { return kLayers; }

const LayerRow& layerRow(Layer layer) { return kLayers[static_cast<size_t>(layer)]; }

}  // namespace kiv::ui
