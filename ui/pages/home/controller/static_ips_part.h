#pragma once

#include <QObject>
#include <QProperty>

#include "model/staticIP_model.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class PortBindings;
struct Services;

// The account's static IPs as the static-IP pane shows them, each with the
// port a row of the port table binds it to. Its state is read through the
// const accessors and changed only by its operations.
class StaticIpsPart : public QObject {
  Q_OBJECT
 public:
  StaticIpsPart(Services& services, PortBindings& ports, QObject* parent);

  // Loads the account's static IPs and whether its identity is verified.
  void loadStaticProxyList(bool isLoading = false);
  // Sign-out: the account's static IPs are no longer shown.
  void clear();

  const ObservableList<StaticIPModel>& staticIpList() const { return staticIpList_; }
  const QProperty<bool>& isIdentityVerified() const { return isIdentityVerified_; }

 private:
  friend class PartProbe;  // Tests set a case up through it.

  ObservableList<StaticIPModel> staticIpList_;
  QProperty<bool> isIdentityVerified_{false};

  Services& services_;
  PortBindings& ports_;
};

}  // namespace kiv::ui
