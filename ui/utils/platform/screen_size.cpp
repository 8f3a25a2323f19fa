/*
 * Measures the primary screen through one replaceable object for the whole process, which is
 * created on first use.
 */
#include "utils/platform/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

namespace kiv::ui {
namespace {

class PrimaryScreenSize final : public ScreenSize {
 public:
  QSize visibleSize() const override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().size() : QSize();
  }
};

std::unique_ptr<ScreenSize>& currentInstance() {
  static std::unique_ptr<ScreenSize> instance = std::make_unique<PrimaryScreenSize>();
  return instance;
}

}  // namespace

ScreenSize& ScreenSize::instance() { return *currentInstance(); }

// Destroys the previous object, so a reference from instance() must not be kept across this call;
// null brings back the default.
void ScreenSize::setInstance(std::unique_ptr<ScreenSize> replacement) {
  currentInstance() = replacement ? std::move(replacement) : std::make_unique<PrimaryScreenSize>();
}

}  // namespace kiv::ui
