// The auto-proxy form: its fields, picks, clear button and the pause
// question; the loop itself is AutoProxyRunner.
#include "pages/home/controller/auto_proxy_part.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

#include "common/effects.h"
#include "common/services.h"
#include "common/shared_state.h"
#include "model/decimal_text.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/controller/auto_proxy_runner.h"
#include "pages/home/viewmodel/home_search_view_model.h"
#include "pages/home/viewmodel/home_setting_view_model.h"
#include "utils/debug_console.h"
#include "utils/event_bus.h"
#include "utils/public_methods.h"

namespace kiv::ui {
namespace {

constexpr qint64 kLastPort = 65535;

// A text of digits as a whole number, saturated instead of overflowing.
qint64 digitsValue(const QString& digits) {
  // Empty text counts as 0. Other text that can't be read becomes 65536, one past the last port,
  // so the clamp and the range check below still see it as too large.
  return readDecimalInteger(digits).value_or(digits.isEmpty() ? 0 : kLastPort + 1);
}

QString digitsOnly(QString text) {
  static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
  return text.remove(nonDigits);
}

}  // namespace

AutoProxyPart::AutoProxyPart(Services& services, HomeSearchViewModel& search,
                             HomeSettingViewModel& settings, PortBindings& ports,
                             StoredTodayLists& storedToday, const ApiLinkPart& apiLink,
                             const AccountPart& account, AutoProxyHooks hooks, QObject* parent)
    : QObject(parent),
      services_(services),
      search_(search),
      settings_(settings),
      apiLink_(apiLink),
      hooks_(std::move(hooks)) {
  // The runner takes this object as its QObject parent, so nothing here deletes it. It shares
  // isAutoProxyRunning_ with this class: a flag lowered by an edit here is what the loop sees. It
  // gets hooks_ and not the parameter, which was moved from above.
  autoProxyRunner_ = new AutoProxyRunner(*this, services, search, settings, ports, storedToday,
                                         account, hooks_, isAutoProxyRunning_);
}

// The runner requests whatever stands in search_.autoApiUrl, so an edit that changes
// autoProxyFilter_ calls this right after storing the filter.
void AutoProxyPart::updateAutoProxyLink() {
  search_.updateAutoApiURL(autoProxyFilter_.value(), apiLink_.linkOrigin());
}

void AutoProxyPart::editAutoLocation(LocationLevel level, const QString& text) {
  search_.autoPicker.search(level, text);
  // The filter is copied, changed and assigned back whole, here and in the other editors, because
  // a QProperty tells its observers of a change only through an assignment.
  FilterModel filter = autoProxyFilter_.value();
  if (level == LocationLevel::Isp && text.isEmpty()) {
    filter.isp = QString();
  } else if (level == LocationLevel::Postal) {
    filter.zip = text;
  } else {
    // Text typed at the other levels has narrowed the list by now, but the filter and the link
    // keep the last picked value. The running flag isn't touched on any path here, so a running
    // loop takes a changed condition into its next cycle.
    return;
  }
  autoProxyFilter_ = filter;
  updateAutoProxyLink();
}

void AutoProxyPart::editAutoIpRange(bool start, const QString& text) {
  LocationPicker& autoPicker = search_.autoPicker;
  TextEditingController& field = start ? autoPicker.startIpController : autoPicker.endIpController;
  field.setText(text);
  // The raw text goes into the field first because correctInputIp may rewrite the field. The
  // condition is then read back from the field, so the link carries the corrected text and not
  // what was typed.
  correctInputIp(text, field);
  FilterModel filter = autoProxyFilter_.value();
  (start ? filter.startIp : filter.endIp) = field.text();
  autoProxyFilter_ = filter;
  updateAutoProxyLink();
}

void AutoProxyPart::editAutoBeginPort(const QString& text) {
  static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{0,5}$"));
  TextEditingController& field = settings_.autoBeginPortController;
  QString shown = fiveDigits.match(text).hasMatch() ? text : QString::number(kLastPort);
  const QString trimmed = shown.trimmed();
  // An empty field stays empty, so the user can clear it and type anew. Other text is clamped:
  // "70000" has five digits and passes the pattern, then becomes 65535.
  if (!trimmed.isEmpty()) {
    const QString clamped = QString::number(std::clamp(digitsValue(trimmed), 0LL, kLastPort));
    if (clamped != shown) shown = clamped;
  }
  field.setText(shown);
  FilterModel filter = autoProxyFilter_.value();
  filter.port = shown;
  autoProxyFilter_ = filter;
  // Only the flag falls here; the runner's timer isn't stopped. Its tick() reads the flag and
  // skips, and a cycle under way ends at its next look at the flag.
  isAutoProxyRunning_ = false;
  updateAutoProxyLink();
}

void AutoProxyPart::editAutoPortNum(const QString& text) {
  TextEditingController& field = settings_.autoPortNumController;
  QString shown = digitsOnly(text);
  const qint64 count = digitsValue(shown);
  const qint64 begin = digitsValue(digitsOnly(settings_.autoBeginPortController.text()));
  // The range includes its first port, hence the minus 1. With begin 65530 and count 10 it would
  // end at 65539, so the count becomes 65536 - 65530 = 6, for ports 65530 to 65535. With no begin
  // port, or 0, the count stays as typed.
  if (count > 0 && begin > 0 && begin + count - 1 > kLastPort) {
    shown = QString::number(std::clamp(kLastPort + 1 - begin, 0LL, kLastPort));
  }
  field.setText(shown);
  FilterModel filter = autoProxyFilter_.value();
  filter.num = shown;
  autoProxyFilter_ = filter;
  isAutoProxyRunning_ = false;
  updateAutoProxyLink();
}

// The switch time is no part of the filter, so the link needs no update. The runner reads it from
// the field when it checks the form and when it starts its timer.
void AutoProxyPart::editAutoSwitchTime(const QString& text) {
  settings_.autoSwitchTimeController.setText(digitsOnly(text));
  isAutoProxyRunning_ = false;
}

void AutoProxyPart::pickAutoLocation(LocationLevel level, int row) {
  HomeSearchViewModel& s = search_;
  LocationPicker& autoPicker = s.autoPicker;
  FilterModel filter = autoProxyFilter_.value();
  // A row outside the current list makes the pick return before anything is stored: the filter,
  // the drop-down and a running loop stay as they are.
  const auto inList = [row](const auto& list) { return row >= 0 && row < list.size(); };
  // Everything below the picked level is emptied, text and condition.
  const auto emptyBelow = [&](LocationLevel picked) {
    const std::pair<LocationLevel, TextEditingController*> fields[] = {
        {LocationLevel::State, &autoPicker.stateController},
        {LocationLevel::City, &autoPicker.cityController},
        {LocationLevel::Isp, &autoPicker.ispController},
        {LocationLevel::Postal, &autoPicker.zipController}};
    for (const auto& [level, text] : fields) {
      // Relies on LocationLevel being declared from Country down to Postal. A picked State, for
      // example, clears the city, ISP and zip fields and leaves the country and state fields
      // alone.
      if (level > picked) text->clear();
    }
    if (picked < LocationLevel::State) filter.state = QString();
    if (picked < LocationLevel::City) filter.city = QString();
    // ISP and zip go without a test because only the Country, State and City cases call this, and
    // both lie below all three. The changes land in the local filter, which is stored after the
    // switch.
    filter.isp = QString();
    filter.zip = QString();
  };
  switch (level) {
    case LocationLevel::Country: {
      if (!inList(autoPicker.countryModels)) return;
      const QString country = autoPicker.countryModels.at(row).code;
      autoPicker.countryController.setText(country);
      filter.country = country;
      emptyBelow(level);
      autoPicker.rebuildStates(country);
      autoPicker.rebuildCities(country);
      autoPicker.rebuildIsps(country);
      autoPicker.rebuildPostals(country);
      break;
    }
    case LocationLevel::State: {
      if (!inList(autoPicker.stateModels)) return;
      const QString state = autoPicker.stateModels.at(row).code;
      // The country is looked up from the picked state instead of read from its field, so the pair
      // agrees even when the field was empty or held another country.
      const QString country = s.getCountry(state);
      autoPicker.countryController.setText(country);
      autoPicker.stateController.setText(state);
      filter.country = country;
      filter.state = state;
      emptyBelow(level);
      autoPicker.rebuildCities(country, state);
      // ISPs and postal codes are narrowed by country alone; only the city list takes the state as
      // well.
      autoPicker.rebuildIsps(country);
      autoPicker.rebuildPostals(country);
      break;
    }
    case LocationLevel::City: {
      if (!inList(autoPicker.cityModels)) return;
      const QString city = autoPicker.cityModels.at(row).code;
      const auto [country, state] = s.getCountryAndState(city);
      autoPicker.countryController.setText(country);
      autoPicker.stateController.setText(state);
      autoPicker.cityController.setText(city);
      filter.country = country;
      filter.state = state;
      filter.city = city;
      emptyBelow(level);
      autoPicker.rebuildIsps(country);
      autoPicker.rebuildPostals(country);
      break;
    }
    case LocationLevel::Isp: {
      if (!inList(autoPicker.ispModels)) return;
      const IspModel isp = autoPicker.ispModels.at(row);
      autoPicker.ispController.setText(isp.name);
      // The condition is the ISP's code while the field shows its name, so the filter keeps both.
      filter.isp = isp.code;
      filter.ispName = isp.name;
      break;
    }
    case LocationLevel::Postal: {
      if (!inList(autoPicker.postalModels)) return;
      const QString zip = autoPicker.postalModels.at(row).name;
      autoPicker.zipController.setText(zip);
      filter.zip = zip;
      break;
    }
  }
  autoProxyFilter_ = filter;
  updateAutoProxyLink();
  s.dropDownFlag(level) = false;
  isAutoProxyRunning_ = false;
}

// The stored lines stay: they are the day's record, and the port rows take
// from them which ports are still in use.
void AutoProxyPart::clearAutoProxyFilters() {
  HomeSearchViewModel& s = search_;
  s.autoPicker.clearTexts();
  s.autoPicker.offerEverything();
  FilterModel filter = autoProxyFilter_.value();
  // Port and count are left out of this list, so the link rebuilt below still asks for the ports
  // shown in the form.
  for (std::optional<QString>* field : {&filter.country, &filter.state, &filter.city, &filter.isp,
                                        &filter.zip, &filter.startIp, &filter.endIp}) {
    *field = QString();
  }
  autoProxyFilter_ = filter;
  updateAutoProxyLink();
  debugPrint(QStringLiteral("[AutoProxy][clear] reset filters and AutoAPIUrl=") +
             s.autoApiUrl.value());
}

void AutoProxyPart::tapAutoProxyButton() { autoProxyRunner_->startOrStop(); }

void AutoProxyPart::stopAutoProxy() { autoProxyRunner_->stop(); }

void AutoProxyPart::showAutoProxyPauseConfirm(Done onConfirmed) {
  Effects& effects = services_.effects;
  // With another dialog open the question is dropped and onConfirmed never runs, so a caller can't
  // count on being called back.
  if (effects.isDialogOpen()) return;
  effects.openDialog(DialogKind::AutoProxyPauseConfirm,
                     [self = QPointer<AutoProxyPart>(this),
                      onConfirmed = std::move(onConfirmed)](DialogAnswer answer) {
                       // Nothing once the window's state is gone, as at shutdown.
                       if (!self || answer != DialogAnswer::Confirmed) return;
                       // The runner subscribed to this event in its constructor and ends its loop
                       // in onStopEvent, so the loop isn't stopped by a direct call here.
                       self->services_.events.publish(AutoProxyStopEvent{});
                       self->clearAutoProxyFilters();
                       if (onConfirmed) onConfirmed();
                     });
}

void AutoProxyPart::pauseForBillingSwitch(bool toIpBilling, Done paused) {
  if (!isAutoProxyRunning_.value()) {
    paused();
    return;
  }
  // The raw this is enough in this callback: showAutoProxyPauseConfirm runs it only after its
  // QPointer has shown that the object still exists. If the user declines, paused is never run and
  // the loop goes on.
  showAutoProxyPauseConfirm([this, toIpBilling, paused = std::move(paused)] {
    debugPrint(
        QStringLiteral("[BillingSwitch][pause_auto_proxy] to=%1 isopen=%2 lock=%3 time=%4")
            .arg(toIpBilling ? QStringLiteral("IP") : QStringLiteral("TRAFFIC"))
            .arg(isAutoProxyRunning_.value() ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(services_.shared.autoProxyAuthLock.value_or(QStringLiteral("null")))
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate)));
    isAutoProxyRunning_ = false;
    // onStopEvent leaves the lock set, so it is released here, after the log line has shown its
    // value and before the switch goes on.
    services_.shared.autoProxyAuthLock.reset();
    paused();
  });
}

// Fields and filter are written side by side because setting a field here doesn't pass through the
// editors that keep the two equal. The switch time has no counterpart in the filter.
void AutoProxyPart::fillFormDefaults() {
  settings_.autoSwitchTimeController.setText(QStringLiteral("30"));
  settings_.autoBeginPortController.setText(QStringLiteral("40000"));
  settings_.autoPortNumController.setText(QStringLiteral("10"));
  FilterModel form = autoProxyFilter_.value();
  form.num = QStringLiteral("10");
  form.port = QStringLiteral("40000");
  autoProxyFilter_ = form;
}

}  // namespace kiv::ui
