/*
 * Creates the program's services from the members of AppServices and the given options, after
 * working out from the account API's address whether the device is to stay on loopback.
 */
#include "app/app_services.h"

#include <QHostAddress>
#include <QStandardPaths>
#include <QUrl>

#include "common/macro.h"

namespace kiv::ui {
namespace {

bool isLoopbackProvider() {
  const QString host = QUrl(accountApiBaseUrl()).host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

QString imageCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
         QStringLiteral("/images");
}

}  // namespace

AppServices::AppServices(Effects& effects, const AppOptions& options)
    : store_(options.settingsFile), device_(isLoopbackProvider()) {
  // Made last because it is built from the members above; being declared last, it is also
  // destroyed before them.
  set_ = std::make_unique<ServiceSet>(ServiceLeaves{.effects = effects,
                                                    .store = store_,
                                                    .clock = clock_,
                                                    .random = random_,
                                                    .device = device_,
                                                    .language = language_,
                                                    .hub = options.hub,
                                                    .ports = options.ports,
                                                    .imageCacheFolder = imageCacheFolder()});
}

}  // namespace kiv::ui
