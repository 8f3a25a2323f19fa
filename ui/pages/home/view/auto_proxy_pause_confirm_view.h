#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class RootPageChrome;

// The card of the dialog that asks before a billing switch pauses the
// running auto-proxy. "Confirm" closes it confirmed (the controller then
// stops the loop and switches); "Close", the close icon and a tap outside
// close it without a change.
class AutoProxyPauseConfirmView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 360;

  explicit AutoProxyPauseConfirmView(const RootPageChrome& chrome, QWidget* parent = nullptr);

  // The card's height at its width, for the dialog host.
  int preferredHeight() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QToolButton* closeIcon_ = nullptr;
  QLabel* tip1_ = nullptr;
  QLabel* tip2_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
};

}  // namespace kiv::ui
