#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class FeedbackViewModel;
class RootPageChrome;

// The feedback dialog's card: an inviting band at the top, then name,
// e-mail and description (the feedback view model's fields) and "Submit",
// which sends them; the card closes itself once they are sent.
class HomeNewfeedbackView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 340;
  static constexpr int kHeight = 479;

  HomeNewfeedbackView(const RootPageChrome& chrome, FeedbackViewModel& feedback,
                      QWidget* parent = nullptr);

  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* emailField() const { return emailField_; }
  QPlainTextEdit* contentField() const { return contentField_; }
  QPushButton* submitButton() const { return submitButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* band();
  QLabel* fieldLabel();
  void retranslate();

  const RootPageChrome& chrome_;
  FeedbackViewModel& feedback_;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QLabel* invitation_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QLabel* emailLabel_ = nullptr;
  QLineEdit* emailField_ = nullptr;
  QLabel* contentLabel_ = nullptr;
  QPlainTextEdit* contentField_ = nullptr;
  QPushButton* submitButton_ = nullptr;
};

}  // namespace kiv::ui
