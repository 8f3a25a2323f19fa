#pragma once

#include <QWidget>

#include <memory>

#include "app/app_services.h"
#include "common/instance_registry.h"
#include "lang/text_locale.h"

namespace kiv::ui {

class DialogHost;
class HomePage;
class OverlayWidget;
class WindowEffects;
struct Services;

// The root of the user interface: the home page, the dialog host above it and
// the loading overlay above both. Owns the services and the registry of
// shared objects for as long as it lives.
class MyApp : public QWidget {
  Q_OBJECT
 public:
  // Makes the overlay, the dialog host and the services.
  explicit MyApp(const AppOptions& options, QWidget* parent = nullptr);
  // Deletes the views, then the controllers, then the services.
  ~MyApp() override;

  // Installs the texts of the start locale, registers the initial bindings,
  // builds the home page (which starts the home controller) and applies the
  // theme the controller's `isDark` chooses, again at every change.
  void build(const TextLocale& startLocale);
  // The look of every loading indicator and toast in one theme variant.
  void initConfig(bool isDark = false);

  const TextLocale& startLocale() const { return startLocale_; }
  HomePage* homePage() const { return homePage_; }
  OverlayWidget* overlay() const { return overlay_; }
  DialogHost* dialogs() const { return dialogs_; }
  Services& services() { return services_->services(); }
  InstanceRegistry& registry() { return registry_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTheme(bool isDark);

  TextLocale startLocale_;
  OverlayWidget* overlay_ = nullptr;
  DialogHost* dialogs_ = nullptr;
  HomePage* homePage_ = nullptr;
  std::unique_ptr<WindowEffects> effects_;
  std::unique_ptr<AppServices> services_;
  InstanceRegistry registry_;
};

}  // namespace kiv::ui
