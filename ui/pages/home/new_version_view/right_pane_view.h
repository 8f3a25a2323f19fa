#pragma once

#include <QWidget>

class QFrame;

namespace kiv::ui {

class HomePageController;
class Kivporxymiantopview;

// What every right-hand pane shares: the top bar first, then the pane's own
// area, a themed card that the pane fills with its content.
class RightPaneView : public QWidget {
  Q_OBJECT
 public:
  Kivporxymiantopview* topBar() const { return topBar_; }
  QFrame* contentArea() const { return content_; }

 protected:
  RightPaneView(HomePageController* controller, const QString& name, QWidget* parent);

  HomePageController* controller() const { return controller_; }

 private:
  HomePageController* controller_;
  Kivporxymiantopview* topBar_;
  QFrame* content_;
};

}  // namespace kiv::ui
