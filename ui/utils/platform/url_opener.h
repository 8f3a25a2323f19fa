#pragma once

#include <QUrl>

#include <memory>

namespace kiv::ui {

// Opens web addresses in the user's browser.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Only http and https addresses with a host are opened; answers whether
  // the address was handed to the browser.
  virtual bool open(const QUrl& url) = 0;

  static bool isWebAddress(const QUrl& url);

  static UrlOpener& instance();
  static void setInstance(std::unique_ptr<UrlOpener> replacement);
};

}  // namespace kiv::ui
