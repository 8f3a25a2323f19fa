#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class DialogHost;
class ProviderPagesPart;
class RootPageChrome;

// The dialog that stops a binding when no IP balance is left: the hint, a
// close icon and "Cancel" (both close it), and "Recharge" (closes it and
// opens the provider's pricing page). A tap outside closes it too.
class InsufficientIpBalanceDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 290;
  static constexpr int kHeight = 132;

  InsufficientIpBalanceDialog(const RootPageChrome& chrome, ProviderPagesPart& pages,
                              QWidget* parent = nullptr);

  QPushButton* rechargeButton() const { return rechargeButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QToolButton* closeButton() const { return closeButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void closeDialog();

  const RootPageChrome& chrome_;
  ProviderPagesPart& pages_;
  QLabel* text_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* rechargeButton_ = nullptr;
};

// Tells the dialog host how to build the dialog of
// DialogKind::InsufficientIpBalance.
void registerInsufficientIpBalanceDialog(DialogHost& dialogs, const RootPageChrome& chrome,
                                         ProviderPagesPart& pages);

}  // namespace kiv::ui
