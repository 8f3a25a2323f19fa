#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kiv::ui {

class DialogHost;
class HomePageController;

// The result of an IP return, as a modal dialog that only its "ok" button
// closes: "Application Successful !" with the balance change, or
// "Application failed !" with the reason. Which one shows is the
// controller's returnIpSucceeded when it opens.
class ReturnIpResultDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 240;

  explicit ReturnIpResultDialog(HomePageController* controller, QWidget* parent = nullptr);

  bool succeeded() const { return succeeded_; }
  QLabel* title() const { return title_; }
  QLabel* detail() const { return detail_; }
  QPushButton* okButton() const { return okButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  HomePageController* controller_;
  bool succeeded_;
  QString balanceText_;
  QLabel* picture_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

// Tells the dialog host how to build the dialog of DialogKind::ReturnIpResult.
void registerReturnIpResultDialog(DialogHost& dialogs, HomePageController* controller);

}  // namespace kiv::ui
