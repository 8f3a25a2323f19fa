#pragma once

#include <QWidget>

namespace kiv::ui {

class DialogHost;
class HomePageController;
class InstanceRegistry;
class LoginPage;

// The root page of the main window. It looks the home controller up, which
// starts the user interface, and registers the dialogs the controller opens.
class HomePage : public QWidget {
  Q_OBJECT
 public:
  HomePage(InstanceRegistry& registry, DialogHost& dialogs, QWidget* parent = nullptr);

  HomePageController* controller() const { return controller_; }
  // The open sign-in dialog, if any.
  LoginPage* loginPage() const;

 private:
  void registerDialogs();

  DialogHost& dialogs_;
  HomePageController* controller_ = nullptr;
};

}  // namespace kiv::ui
