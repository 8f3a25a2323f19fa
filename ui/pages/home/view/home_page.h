#pragma once

#include <QWidget>

namespace kiv::ui {

// The root page of the main window.
class HomePage : public QWidget {
  Q_OBJECT
 public:
  explicit HomePage(QWidget* parent = nullptr);
};

}  // namespace kiv::ui
