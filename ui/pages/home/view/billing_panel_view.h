#pragma once

#include <QFrame>

class QLabel;

namespace kiv::ui {

class AccountPart;
class RootPageChrome;
class TapTarget;

// The billing panel under the top bar's balance box: the IP balance and the
// traffic balance, the active mode's row marked. A tap on a row switches the
// whole client to that row's mode (the account part asks first while the
// auto-proxy runs).
class BillingPanelView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 280;
  static constexpr int kHeight = 80;

  BillingPanelView(const RootPageChrome& chrome, AccountPart& account, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Row {
    TapTarget* target = nullptr;
    QLabel* mark = nullptr;
    QLabel* caption = nullptr;
    QLabel* number = nullptr;
  };
  Row addRow(const QString& name, const QString& unit, bool ipBilling);
  void bindRows();
  void retranslate();

  const RootPageChrome& chrome_;
  AccountPart& account_;
  Row ipRow_;
  Row flowRow_;
};

}  // namespace kiv::ui
