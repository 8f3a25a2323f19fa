#pragma once

#include <QString>

#include <optional>

#include "common/macro.h"
#include "model/filter_model.h"

namespace kiv::ui {

// Where and for whom an extraction link asks: the address and port the
// engine serves its control API on, the billing mode in force, and the auth
// value a running auto-proxy loop fixed when it started.
struct LinkOrigin {
  QString host;
  int apiPort = kEngineApiPort;
  bool ipBilling = true;
  std::optional<QString> authLock{};
};

// The values an extraction link carries, defaults applied and not yet
// encoded; the auto-proxy link's log line shows them.
struct ExtractionLinkValues {
  QString num, country, state, city, isp, zip, format, port, auth, startIp, endIp;
};

ExtractionLinkValues apiLinkValues(const FilterModel& filter, const LinkOrigin& origin);
ExtractionLinkValues autoProxyLinkValues(const FilterModel& filter, const LinkOrigin& origin);

// The engine's batch-extraction address for the extraction-link form, and
// for the auto-proxy loop (which also passes an IP range). Every value is
// percent-encoded, so a typed "&", "#" or blank cannot add keys or cut the
// query; ordinary codes pass unchanged.
QString composeApiLink(const FilterModel& filter, const LinkOrigin& origin);
QString composeAutoProxyLink(const FilterModel& filter, const LinkOrigin& origin);

}  // namespace kiv::ui
