#pragma once

#include <QWidget>

#include "widget/window_utils.h"

namespace kiv::ui {

class RootPageChrome;
class IconLabel;

// The product logo at the top of the left column: our mark and the name,
// in the light or the dark variant. A double click maximises the window, or
// restores it when it is maximised.
class KivProxyLogoView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 228;
  static constexpr int kHeight = 80;

  explicit KivProxyLogoView(const RootPageChrome& chrome, QWidget* parent = nullptr);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  WindowUtil windowUtil_;
};

}  // namespace kiv::ui
