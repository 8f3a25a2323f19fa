#include "widget/hover_mark.h"

#include <QEvent>
#include <QWidget>

namespace kiv::ui {
namespace {

class HoverWatcher final : public QObject {
 public:
  HoverWatcher(QWidget* widget, QProperty<bool>& mark) : QObject(widget), mark_(mark) {
    widget->installEventFilter(this);
  }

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
  QProperty<bool>& mark_;
};

}  // namespace

void bindHover(QWidget* widget, QProperty<bool>& mark) { new HoverWatcher(widget, mark); }

}  // namespace kiv::ui
