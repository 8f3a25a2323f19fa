#include "widget/home_search_view.h"

#include <QGraphicsDropShadowEffect>
#include <QListView>
#include <QVBoxLayout>

#include "widget/bindings.h"
#include "widget/theme_palette.h"

namespace kiv::ui {
namespace {

constexpr int kShadowBlur = 16;
constexpr int kShadowOffset = 3;

}  // namespace

HomeSearchView::HomeSearchView(const QProperty<bool>& isDark, OnSelect onSelect, QWidget* parent)
    : QFrame(parent), isDark_(isDark), onSelect_(std::move(onSelect)) {
  setObjectName(QStringLiteral("HomeSearchView"));
  setFixedSize(kWidth, kHeight);

  // Named before it joins the styled window: its scroll bar is styled as
  // it joins, by rules that name the list.
  list_ = new QListView();
  list_->setObjectName(QStringLiteral("HomeSearchList"));
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setMouseTracking(true);
  list_->viewport()->setAttribute(Qt::WA_Hover);
  list_->setItemDelegate(new HomeSearchCell(isDark_, list_));
  list_->setCursor(Qt::PointingHandCursor);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (onSelect_) onSelect_(index.row());
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 4, 1, 4);
  layout->addWidget(list_);

  // A soft shadow lifts the light box off the list below it; the dark
  // variant is set off by its border alone.
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(kShadowBlur);
  shadow->setOffset(0, kShadowOffset);
  setGraphicsEffect(shadow);
  bindCall(
      this,
      [this, shadow] {
        const bool dark = isDark_.value();
        shadow->setColor(themeColor(ThemeColor::Barrier, dark));
        shadow->setEnabled(!dark);
        list_->viewport()->update();
      },
      isDark_);
}

void HomeSearchView::setRows(QAbstractItemModel* rows) { list_->setModel(rows); }

}  // namespace kiv::ui
