#pragma once

#include <QWidget>

#include "common/effects.h"

class QLabel;
class QPushButton;

namespace kiv::ui {

class DialogHost;
class RootPageChrome;

// The result of one IP return, as a modal dialog that only its "ok" button
// closes: "Application Successful !" with the balance change, or
// "Application failed !" with the reason. It shows the outcome it was made
// with; two returns make two dialogs.
class ReturnIpResultDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 240;

  ReturnIpResultDialog(const RootPageChrome& chrome, const ReturnIpOutcome& outcome,
                       QWidget* parent = nullptr);

  bool succeeded() const { return succeeded_; }
  QLabel* title() const { return title_; }
  QLabel* detail() const { return detail_; }
  QPushButton* okButton() const { return okButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  const RootPageChrome& chrome_;
  bool succeeded_;
  QString balanceText_;
  QLabel* picture_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

// Tells the dialog host how to build the dialog of DialogKind::ReturnIpResult
// from a ReturnIpOutcome.
void registerReturnIpResultDialog(DialogHost& dialogs, const RootPageChrome& chrome);

}  // namespace kiv::ui
