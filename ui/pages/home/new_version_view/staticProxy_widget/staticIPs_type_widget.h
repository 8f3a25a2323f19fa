#pragma once

#include <QWidget>

class QFrame;
class QPushButton;

namespace kiv::ui {

class DialogsPart;
class NavigationPart;

// The tab bar of the static-IP pane: its one tab, "Static Proxy List",
// always marked, and "Port Forward List" at the right end.
class StaticIPsTypeWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 40;

  StaticIPsTypeWidget(NavigationPart& navigation, DialogsPart& dialogs, QWidget* parent = nullptr);

  QPushButton* tab() const { return tab_; }
  QPushButton* portForwardButton() const { return portForwardButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QPushButton* tab_ = nullptr;
  QPushButton* portForwardButton_ = nullptr;
};

}  // namespace kiv::ui
