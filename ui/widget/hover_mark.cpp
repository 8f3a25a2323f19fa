#include "widget/hover_mark.h"

#include <QEvent>
#include <QWidget>

namespace kiv::ui {
namespace {

// Writes `mark` from the widget's events; without one, a mark of its own.
class HoverWatcher final : public QObject {
 public:
  explicit HoverWatcher(QWidget* widget, QProperty<bool>* mark = nullptr)
      : QObject(widget), mark_(mark != nullptr ? *mark : own_) {
    widget->installEventFilter(this);
  }

  const QProperty<bool>& mark() const { return mark_; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
        mark_ = true;
        break;
      // A hidden widget gets no Leave: the mark would stay up otherwise.
      case QEvent::Leave:
      case QEvent::Hide:
        mark_ = false;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QProperty<bool> own_{false};
  QProperty<bool>& mark_;
};

}  // namespace

const QProperty<bool>& makeHoverMark(QWidget* widget) { return (new HoverWatcher(widget))->mark(); }

void bindHover(QWidget* widget, QProperty<bool>& mark) { new HoverWatcher(widget, &mark); }

}  // namespace kiv::ui
