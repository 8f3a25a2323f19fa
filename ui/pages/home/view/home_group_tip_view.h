#pragma once

#include "pages/home/view/tips_confirm_overlay.h"

namespace kiv::ui {

class AccountPart;
class BatchBindingPart;
class ProviderDataPart;

// The batch-bind confirmation: an overlay of the root page, shown while the
// root page's showGroupTipView is true. It says how many ports the batch
// binds, in the words of the billing mode, and asks whether to go on.
// "Confirm" starts the batch through the batch-binding part; "Cancel" and
// the close icon only close it. Each showing asks for the bulletins again.
class HomeGroupTipView : public TipsConfirmOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{274, 180};

  HomeGroupTipView(const RootPageChrome& chrome, AccountPart& account,
                   BatchBindingPart& batchBinding, ProviderDataPart& providerData,
                   QWidget* parent = nullptr);

  QLabel* countLine() const { return countLine_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  AccountPart& account_;
  BatchBindingPart& batchBinding_;
  ProviderDataPart& providerData_;
  QLabel* countLine_ = nullptr;
  QLabel* question_ = nullptr;
};

}  // namespace kiv::ui
