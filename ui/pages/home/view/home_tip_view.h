#pragma once

#include "pages/home/view/titled_overlay.h"

class QLabel;
class QPushButton;

namespace kiv::ui {

class DialogsPart;
class ProviderDataPart;
class RootPageChrome;
class TodayListPart;

// The port-check tip: an overlay of the root page, shown while the chrome
// has it open. It says "Detecting, please wait..." while a check runs, then the
// check's result; closing it does not stop the check, whose result shows the
// next time it opens.
class HomeTipView : public TitledOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{274, 146};

  HomeTipView(const RootPageChrome& chrome, DialogsPart& dialogs, ProviderDataPart& providerData,
              TodayListPart& today, QWidget* parent = nullptr);

  QLabel* message() const { return message_; }
  QPushButton* okButton() const { return okButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  const RootPageChrome& chrome_;
  DialogsPart& dialogs_;
  ProviderDataPart& providerData_;
  TodayListPart& today_;
  QLabel* message_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace kiv::ui
