#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

#include "pages/home/view/home_page_layers.h"

namespace kiv::ui {

class DialogHost;
class HomePageController;
class InstanceRegistry;
class LoginPage;

// The root page of the main window: the main view at the bottom and above
// it the overlays of the layer table, each shown exactly while its flag of
// the controller is true. A tap that no control takes closes every menu and
// location drop-down. It looks the home controller up, which starts the
// user interface, and registers the dialogs the controller opens.
class HomePage : public QWidget {
  Q_OBJECT
 public:
  HomePage(InstanceRegistry& registry, DialogHost& dialogs, QWidget* parent = nullptr);

  HomePageController* controller() const { return controller_; }
  // The open sign-in dialog, if any.
  LoginPage* loginPage() const;

  QWidget* mainView() const { return mainView_; }
  // The view in a layer's slot; null while the slot waits for its view.
  QWidget* layerView(Layer layer) const;
  // Puts a view into a layer's slot (the page takes it): stacked by the
  // layer order, shown while the layer's flag is true, placed by the table.
  void fillSlot(Layer layer, QWidget* view);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void registerDialogs();
  void placeLayers();
  void place(Layer layer);

  DialogHost& dialogs_;
  HomePageController* controller_ = nullptr;
  QWidget* mainView_ = nullptr;
  std::array<QPointer<QWidget>, static_cast<size_t>(Layer::Count)> views_;
};

}  // namespace kiv::ui
