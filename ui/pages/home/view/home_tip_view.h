#pragma once

#include "pages/home/view/titled_overlay.h"

class QLabel;
class QPushButton;

namespace kiv::ui {

class ProviderDataPart;
class RootPageChrome;
class TodayListPart;

// The port-check tip: an overlay of the root page shown while showTipView
// is true. It says "Detecting, please wait..." while a check runs, then the
// check's result; closing it does not stop the check, whose result shows the
// next time it opens.
class HomeTipView : public TitledOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{274, 146};

  HomeTipView(RootPageChrome& chrome, ProviderDataPart& providerData, TodayListPart& today,
              QWidget* parent = nullptr);

  QLabel* message() const { return message_; }
  QPushButton* okButton() const { return okButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  RootPageChrome& chrome_;
  ProviderDataPart& providerData_;
  TodayListPart& today_;
  QLabel* message_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace kiv::ui
