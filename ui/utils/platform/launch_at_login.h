#pragma once

#include <QString>

namespace kiv::ui {

// Starting the program when the user logs in. Set up once at start with the
// application's name and executable path; the settings pane enables and
// disables it.
class LaunchAtLogin {
 public:
  virtual ~LaunchAtLogin() = default;

  virtual void setup(const QString& appName, const QString& appPath) = 0;
  // Each answers whether the change was made.
  virtual bool enable() = 0;
  virtual bool disable() = 0;
  virtual bool isEnabled() const = 0;
};

// The freedesktop.org way: a .desktop entry in $XDG_CONFIG_HOME/autostart.
class XdgAutostartEntry final : public LaunchAtLogin {
 public:
  void setup(const QString& appName, const QString& appPath) override;
  bool enable() override;
  bool disable() override;
  bool isEnabled() const override;

  // <config folder>/autostart/<name>.desktop; empty before setup().
  QString entryPath() const;

  // The Exec value that runs exactly `program`, quoted and escaped by the
  // Desktop Entry rules, so that blanks, quotes, "$" or "%" in the path
  // stay part of it.
  static QString execValue(const QString& program);

 private:
  QString appName_;
  QString appPath_;
};

}  // namespace kiv::ui
