#pragma once

#include <QObject>
#include <QProperty>

#include "model/staticIP_model.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class PortBindings;
struct Services;

// The account's static IPs as the static-IP pane shows them, each with the
// port a row of the port table binds it to. The only writer of its list.
class StaticIpsPart : public QObject {
  Q_OBJECT
 public:
  StaticIpsPart(Services& services, PortBindings& ports, QObject* parent);

  // Loads the account's static IPs and whether its identity is verified.
  void loadStaticProxyList(bool isLoading = false);

  ObservableList<StaticIPModel> staticIpList;
  QProperty<bool> isIdentityVerified{false};

 private:
  Services& services_;
  PortBindings& ports_;
};

}  // namespace kiv::ui
