#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kiv::ui {

class RootPageChrome;
class StaticIpsPart;
class Clock;

// The foot of the static-IP list: "Refresh", which reloads the list with
// the loading overlay; the number of static IPs; and how many of them are
// still usable but run out within the week.
class StaticIPsBottomWidget : public QWidget {
  Q_OBJECT
 public:
  StaticIPsBottomWidget(const RootPageChrome& chrome, StaticIpsPart& staticIps, const Clock& clock,
                        QWidget* parent = nullptr);

  QPushButton* refreshButton() const { return refresh_; }
  QLabel* countLabel() const { return count_; }
  QLabel* expiringSoonLabel() const { return expiringSoon_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void showCounts();

  const RootPageChrome& chrome_;
  StaticIpsPart& staticIps_;
  const Clock& clock_;
  QPushButton* refresh_ = nullptr;
  QLabel* countCaption_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* expiringSoonCaption_ = nullptr;
  QLabel* expiringSoon_ = nullptr;
};

}  // namespace kiv::ui
