#include "part_probe.h"

#include "pages/home/controller/static_ips_part.h"

namespace kiv::ui {

void PartProbe::showStaticIps(StaticIpsPart& part, const QList<StaticIPModel>& ips,
                              bool identityVerified) {
  part.staticIpList_ = ips;
  part.isIdentityVerified_ = identityVerified;
}

}  // namespace kiv::ui
