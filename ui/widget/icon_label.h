#pragma once

#include <QIcon>
#include <QLabel>

namespace kiv::ui {

// A square icon shown as a picture, sharp on HiDPI screens; it takes no
// clicks, so inside a button a tap on it is the button's.
class IconLabel : public QLabel {
  Q_OBJECT
 public:
  explicit IconLabel(int side, QWidget* parent = nullptr);

  void setIcon(const QIcon& icon);

 private:
  int side_;
};

}  // namespace kiv::ui
