#pragma once

// What a test sets in a part to stage a case without the provider or the
// engine behind it: a list as if it had been fetched, a flag as if the
// account had answered. Parts keep their state private; this probe is the
// one friend they let in, compiled once.

#include <QList>

#include "model/staticIP_model.h"

namespace kiv::ui {

class StaticIpsPart;

class PartProbe {
 public:
  // The static IPs as if the provider had listed them.
  static void showStaticIps(StaticIpsPart& part, const QList<StaticIPModel>& ips,
                            bool identityVerified);
};

}  // namespace kiv::ui
