#pragma once

#include <QList>
#include <QObject>
#include <QProperty>

#include <optional>

#include "model/country_model.h"
#include "model/port_forward_model.h"
#include "model/setting_language_model.h"
#include "utils/text_editing_controller.h"

namespace kiv::ui {

class PortBindings;
struct Services;

// The fields and switches of the settings pane and of the auto-proxy form,
// with the three settings actions: the local port range, the country limit
// and the language.
class HomeSettingViewModel : public QObject {
  Q_OBJECT
 public:
  explicit HomeSettingViewModel(Services& services, QObject* parent = nullptr);

  // Loads the stored port range (storing 50000 and 10 on a first start, and
  // in place of a stored value that is no number), the country limit and
  // the selected language into the fields.
  void initializeSettings();
  // Checks and stores the port range and has `ports` cover it; the rows as
  // they now stand, or none, after a toast saying why, when a check fails. At start the stored
  // range is checked; otherwise the fields' texts (empty ones take the defaults). A count of 0 is
  // refused: the engine cannot start without a port.
  std::optional<QList<PortForwardModel>> portUpdateUsed(bool atStartup, PortBindings& ports);
  // The rules of a local port range, for the settings and for a start of
  // automatic proxying alike: a begin port of at least 1025, 1 to 500
  // ports, the last at most 65535. A count with too many digits to read is
  // above 500. False, after a toast that says why, when one is broken.
  bool checkPortRange(const QString& begin, const QString& count);
  // Stores the country limit when every code is one of `countries`; "All",
  // in any case and alone, stores no limit.
  void limitCountryUsed(const QList<CountryModel>& countries);
  // Switches the shown language and stores the choice.
  void selectLanguage(const SettingLanguageModel& language);

  TextEditingController beginPortController;
  TextEditingController portNumController;
  TextEditingController limitCountryController;
  TextEditingController freezeTimeController;
  TextEditingController remarkController;
  TextEditingController autoBeginPortController;
  TextEditingController autoPortNumController;
  TextEditingController autoSwitchTimeController;

  QProperty<QList<SettingLanguageModel>> languageList;
  QProperty<bool> isLaunchAtStartup{false};
  QProperty<bool> launchSwitchHovered{false};

  // ---- Settings pane ----

  // The pane's fields after each edit of the user (`typed` is the whole new
  // text). The begin port holds up to five digits: anything else becomes
  // "65535", a number above 65535 becomes "0". The count keeps only digits
  // and is lowered so that begin port plus count stays at most 65535. The
  // freeze time keeps only digits.
  void beginPortEdited(const QString& typed);
  void portNumEdited(const QString& typed);
  void freezeTimeEdited(const QString& typed);
  // Stores the freeze time in whole hours (an empty field removes it) and
  // says it was saved.
  void saveFreezeTime();
  // Turns launch at login off when the platform has it on, else on; then
  // shows what the platform reports.
  void toggleLaunchAtStartup();
  // Says how a save of the pane went: its success text once the settings
  // are on the disk, else "Settings cannot be saved: <path>" (the store
  // itself says so at its first failed write, so that is not said twice).
  void tellSaved(const QString& successText);

 private:
  Services& services_;
};

}  // namespace kiv::ui
