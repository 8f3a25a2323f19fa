#pragma once

#include <QPointer>
#include <QWidget>

namespace kiv::ui {

class HomePageController;
class LoginPage;

// The root page of the main window. It looks the home controller up, which
// starts the user interface, and opens the dialogs the controller asks for.
class HomePage : public QWidget {
  Q_OBJECT
 public:
  explicit HomePage(QWidget* parent = nullptr);

  HomePageController* controller() const { return controller_; }
  // The open sign-in dialog, if any.
  LoginPage* loginPage() const;

 private:
  void openLoginPage();

  HomePageController* controller_ = nullptr;
  QPointer<LoginPage> loginPage_;
};

}  // namespace kiv::ui
