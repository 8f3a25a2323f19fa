#pragma once

#include <QObject>
#include <QProperty>

#include <functional>

#include "common/enums.h"

class QAbstractScrollArea;

namespace kiv::ui {

// Watches a vertical list and runs `onReachEnd` once when the user scrolls
// to within `endDistance` pixels of its end; then it waits (LOADING) until
// the owner's loading flag turns false before it fires again (STABLE).
//
//   new LazyLoadScrollView(table, 20, controller->lines->isLineListComplete(), [] {}, table);
class LazyLoadScrollView : public QObject {
  Q_OBJECT
 public:
  LazyLoadScrollView(QAbstractScrollArea* list, int endDistance, const QProperty<bool>& isLoading,
                     std::function<void()> onReachEnd, QObject* parent);

  LoadingStatus status() const { return status_; }

 private:
  void scrolled(int position, int maximum);

  int endDistance_;
  std::function<void()> onReachEnd_;
  LoadingStatus status_ = LoadingStatus::STABLE;
};

}  // namespace kiv::ui
