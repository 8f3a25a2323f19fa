/*
 * Hands out the runtime settings' addresses as QString, asking for them again on each call instead
 * of caching them.
 */
#include "common/macro.h"

#include "settings/runtime_settings.h"

namespace kiv::ui {

QString accountApiBaseUrl() { return QString::fromStdString(settings::accountApiUrl()); }

QString lineApiBaseUrl() { return QString::fromStdString(settings::lineApiUrl()); }

QString browserSignInUrl() { return QString::fromStdString(settings::browserSignInUrl()); }

}  // namespace kiv::ui
