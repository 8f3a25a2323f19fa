#pragma once

#include <QPointer>
#include <QWidget>

namespace kiv::ui {

// A dialog inside the main window: the card sits centred over a dimmed
// barrier that covers the root page, and a click on the barrier (outside the
// card) closes both. The loading overlay stays above it, so toasts and error
// messages remain visible while a dialog is open.
//
//   auto* barrier = ModalBarrier::open(root, new LoginPage(controller), {300, 420});
//   ModalBarrier::closeAround(card);  // from inside the card
class ModalBarrier : public QWidget {
  Q_OBJECT
 public:
  static ModalBarrier* open(QWidget* root, QWidget* card, QSize cardSize);
  // Closes the barrier that holds `card`, if it is still open.
  static void closeAround(QWidget* card);

  QWidget* card() const { return card_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ModalBarrier(QWidget* root, QWidget* card, QSize cardSize);
  void layoutOverRoot();
  void dismiss();

  QPointer<QWidget> card_;
  QSize cardSize_;
};

}  // namespace kiv::ui
