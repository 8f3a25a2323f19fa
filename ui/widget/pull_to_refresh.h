#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QMouseEvent;
class QWheelEvent;

namespace kiv::ui {

// Pull-to-refresh on a desktop: a wheel or touchpad scroll upward, or a
// left-button drag downward, that starts while the list is already at its
// top runs `refresh`, once per gesture. It only watches: the list scrolls
// and takes its presses as before.
//
//   new PullToRefresh(table, [this] { reload(); }, table);
class PullToRefresh : public QObject {
  Q_OBJECT
 public:
  PullToRefresh(QAbstractScrollArea* list, std::function<void()> refresh, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool atTop() const;
  void wheeled(const QWheelEvent& event);
  void pressed(const QMouseEvent& event);
  void moved(const QMouseEvent& event);
  void pull(bool& done);

  QAbstractScrollArea* list_;
  std::function<void()> refresh_;
  // The wheel gesture: whether it began at the top, whether it pulled.
  QElapsedTimer lastWheel_;
  bool wheelFromTop_ = false;
  bool wheelPulled_ = false;
  // The drag gesture: where the left button went down at the top.
  std::optional<QPointF> dragStart_;
  bool dragPulled_ = false;
};

}  // namespace kiv::ui
