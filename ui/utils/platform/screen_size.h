#pragma once

#include <QSize>

#include <memory>

namespace kiv::ui {

// The size of the primary screen's visible area (without panels and docks).
class ScreenSize {
 public:
  virtual ~ScreenSize() = default;
  // An empty size when the system reports no screen.
  virtual QSize visibleSize() const = 0;

  static ScreenSize& instance();
  static void setInstance(std::unique_ptr<ScreenSize> replacement);
};

}  // namespace kiv::ui
