#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class AccountPart;
struct DialogFields;
class RootPageChrome;

// The CD-key dialog's card: the key field and "Confirm", which redeems it
// through the account part (which closes the dialog once redeemed).
class HomeCdkView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 170;

  HomeCdkView(const RootPageChrome& chrome, DialogFields& fields, AccountPart& account,
              QWidget* parent = nullptr);

  QLineEdit* keyField() const { return keyField_; }
  QPushButton* confirmButton() const { return confirmButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  const RootPageChrome& chrome_;
  DialogFields& fields_;
  AccountPart& account_;
  QToolButton* closeButton_ = nullptr;
  QLabel* title_ = nullptr;
  QLineEdit* keyField_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
};

}  // namespace kiv::ui
