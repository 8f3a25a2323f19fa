/*
 * Turns scroll bar movement into single load requests: scrolled fires the callback and locks
 * itself until isLoading reads false. The list and the flag belong to the caller, and the flag
 * must outlive this object.
 */
#include "widget/lazy_load_scroll_view.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "widget/bindings.h"

namespace kiv::ui {

LazyLoadScrollView::LazyLoadScrollView(QAbstractScrollArea* list, int endDistance,
                                       const QProperty<bool>& isLoading,
                                       std::function<void()> onReachEnd, QObject* parent)
    : QObject(parent), endDistance_(endDistance), onReachEnd_(std::move(onReachEnd)) {
  QScrollBar* bar = list->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int position) { scrolled(position, bar->maximum()); });
  bindCall(
      this,
      [this, &isLoading] {
        if (!isLoading.value()) status_ = LoadingStatus::STABLE;
      },
      isLoading);
}

void LazyLoadScrollView::scrolled(int position, int maximum) {
  const bool nearEnd = maximum >= position && maximum - position <= endDistance_;
  if (!nearEnd || status_ != LoadingStatus::STABLE) return;
  // Set before the callback runs, so that a scroll change raised inside it cannot fire a second
  // request.
  status_ = LoadingStatus::LOADING;
  if (onReachEnd_) onReachEnd_();
}

}  // namespace kiv::ui
