#pragma once

#include <QWidget>

class QFrame;

namespace kiv::ui {

class Kivporxymiantopview;

// What every right-hand pane shares: the top bar first, then the pane's own
// area, a themed card that the pane fills with its content.
class RightPaneView : public QWidget {
  Q_OBJECT
 public:
  Kivporxymiantopview* topBar() const { return topBar_; }
  QFrame* contentArea() const { return content_; }

 protected:
  RightPaneView(const QString& name, Kivporxymiantopview* topBar, QWidget* parent);

 private:
  Kivporxymiantopview* topBar_;
  QFrame* content_;
};

}  // namespace kiv::ui
