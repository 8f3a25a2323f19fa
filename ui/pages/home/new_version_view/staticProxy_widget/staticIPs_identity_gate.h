#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace kiv::ui {

class ElidedLabel;
class ProviderPagesPart;
class RootPageChrome;
class StaticIpsPart;

// What covers the static-IP list until the provider has confirmed the
// customer's identity: a dimming layer that takes every pointer event, so
// nothing under it can be pressed, and a card centred on it that leads to
// the provider's identity check or loads the list again ("try again").
class StaticIPsIdentityGate : public QWidget {
  Q_OBJECT
 public:
  // The card takes this share of the window's width, kept within the bounds.
  static constexpr qreal kCardShare = 0.48;
  static constexpr int kCardMinWidth = 420;
  static constexpr int kCardMaxWidth = 450;

  StaticIPsIdentityGate(const RootPageChrome& chrome, ProviderPagesPart& pages,
                        StaticIpsPart& staticIps, QWidget* parent = nullptr);

  QFrame* card() const { return card_; }
  QPushButton* verifyButton() const { return verify_; }
  QPushButton* tryAgainButton() const { return tryAgain_; }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void buildCard(const RootPageChrome& chrome, ProviderPagesPart& pages, StaticIpsPart& staticIps);
  void placeCard();
  void retranslate();

  QFrame* card_ = nullptr;
  QLabel* title_ = nullptr;
  QPushButton* verify_ = nullptr;
  ElidedLabel* hint_ = nullptr;
  QPushButton* tryAgain_ = nullptr;
};

}  // namespace kiv::ui
