#pragma once

#include "lang/text_locale.h"

#include <QWidget>

namespace kiv::ui {

class HomePage;
class OverlayWidget;

// The root of the user interface: the home page with the loading overlay
// over it. Owns the shared objects of the registry for as long as it lives.
class MyApp : public QWidget {
  Q_OBJECT
 public:
  explicit MyApp(TextLocale startLocale, QWidget* parent = nullptr);
  // Closes the registry's objects and detaches the overlay.
  ~MyApp() override;

  // Styles the overlay, installs the texts of the start locale, registers
  // the initial bindings, builds the home page under the overlay and applies
  // the theme the controller's `isDark` chooses, again at every change.
  void build();
  // The look of every loading indicator and toast in one theme variant.
  void initConfig(bool isDark = false);

  const TextLocale& startLocale() const { return startLocale_; }
  HomePage* homePage() const { return homePage_; }
  OverlayWidget* overlay() const { return overlay_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTheme(bool isDark);

  TextLocale startLocale_;
  HomePage* homePage_ = nullptr;
  OverlayWidget* overlay_ = nullptr;
};

}  // namespace kiv::ui
