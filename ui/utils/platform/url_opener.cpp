/*
 * Hands web addresses to the desktop through one replaceable object for the whole process; the
 * scheme and host check runs first, so a refused address does not reach QDesktopServices.
 */
#include "utils/platform/url_opener.h"

#include <QDesktopServices>

namespace kiv::ui {
namespace {

class DesktopUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override {
    // Other schemes (file:, custom handlers) could run local programs.
    return isWebAddress(url) && QDesktopServices::openUrl(url);
  }
};

std::unique_ptr<UrlOpener>& currentInstance() {
  static std::unique_ptr<UrlOpener> instance = std::make_unique<DesktopUrlOpener>();
  return instance;
}

}  // namespace

bool UrlOpener::isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

UrlOpener& UrlOpener::instance() { return *currentInstance(); }

// Destroys the previous opener, so references from instance() end here; null brings back the
// desktop one.
void UrlOpener::setInstance(std::unique_ptr<UrlOpener> replacement) {
  currentInstance() = replacement ? std::move(replacement) : std::make_unique<DesktopUrlOpener>();
}

}  // namespace kiv::ui
