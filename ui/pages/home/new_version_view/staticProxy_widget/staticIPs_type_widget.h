#pragma once

#include <QWidget>

#include "pages/home/new_version_view/ispProxy_widget/ispProxyListType_widget.h"

class QFrame;
class QPushButton;

namespace kiv::ui {

class DialogsPart;
class NavigationPart;

// The tab bar of the static-IP pane: its one tab, "Static Proxy List",
// always marked, and "Port Forward List" at the right end; as high as the
// rotating-IP pane's, its tab standing where theirs do.
class StaticIPsTypeWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = IspProxyListTypeWidget::kHeight;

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
