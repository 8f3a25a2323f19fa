#pragma once

#include <QObject>

namespace kiv::ui {

class AccountPart;
class HomeSearchViewModel;
class HomeSettingViewModel;
class PortBindings;
class RootPageChrome;
struct Services;

// What the settings pane stores: the port range, the country limit and the
// default billing model.
class SettingsPart : public QObject {
 public:
  SettingsPart(Services& services, RootPageChrome& chrome, HomeSettingViewModel& settings,
               HomeSearchViewModel& search, PortBindings& ports, AccountPart& account,
               QObject* parent);

  // "Used": checks and stores the port range of the settings fields; the
  // port table then offers the new range's ports.
  void savePortRange();
  // The country limit's "Save": the codes are checked against every known
  // country, not against what the line-list filter's drop-down shows now.
  void saveLimitCountry();
  // Default billing of the settings pane: 0 IP billing, 1 data billing; not stored here.
  void chooseDefaultBilling(int mode);
  // Stores the default billing model that the selector shows, for the next
  // start and sign-in; the billing mode in force stays as it is.
  void saveDefaultBilling();

 private:
  Services& services_;
  RootPageChrome& chrome_;
  HomeSettingViewModel& settings_;
  HomeSearchViewModel& search_;
  PortBindings& ports_;
  AccountPart& account_;
};

}  // namespace kiv::ui
