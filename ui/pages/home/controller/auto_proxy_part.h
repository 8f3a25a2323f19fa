#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>

#include <functional>
#include <optional>

#include "model/filter_model.h"
#include "pages/home/viewmodel/extraction_links.h"
#include "pages/home/viewmodel/location_picker.h"

namespace kiv::ui {

class AccountPart;
class ApiLinkPart;
class AutoProxyRunner;
class HomeSearchViewModel;
class HomeSettingViewModel;
class PortBindings;
class StoredTodayLists;
struct Services;

// What the auto-proxy form and its loop ask of the rest of the window.
// Hooks, not signals: the balance answers through a callback, and the
// others ask for something to happen at its place in a cycle, of the
// account's dialogs and the today list's refresh.
struct AutoProxyHooks {
  // The IP balance, with the loading overlay and no success toast.
  std::function<void(std::function<void(std::optional<int> balance)>)> getIpsNumber;
  std::function<void()> showInsufficientIpBalanceAlert;
  // The today list again from the provider, quietly.
  std::function<void()> refreshTodayList;
  // The today list shows nothing (no line was stored at all).
  std::function<void()> clearTodayList;
};

// The auto-proxy tab: its form and the loop behind its Start/Stop button.
// The form's location and range fields are the search view model's
// autoPicker; its port fields are the settings view model's.
class AutoProxyPart : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void()>;

  AutoProxyPart(Services& services, HomeSearchViewModel& search, HomeSettingViewModel& settings,
                PortBindings& ports, StoredTodayLists& storedToday, const ApiLinkPart& apiLink,
                const AccountPart& account, AutoProxyHooks hooks, QObject* parent = nullptr);

  // Typing in a location field narrows its drop-down; a typed text is no
  // condition until it is picked, except that emptying the ISP field drops
  // the picked ISP and the zip counts as typed.
  void editAutoLocation(LocationLevel level, const QString& text);
  // Typing in an end of the IP range (`start` or the end): a fourth digit
  // in a row becomes a dot, and the range counts as typed.
  void editAutoIpRange(bool start, const QString& text);
  // The port fields; every change pauses a running loop. The begin port
  // holds at most five digits (any other text becomes 65535) and at most
  // 65535; the count is cut so that the range ends at 65535.
  void editAutoBeginPort(const QString& text);
  void editAutoPortNum(const QString& text);
  void editAutoSwitchTime(const QString& text);
  // A row picked in one of the form's drop-downs: fills its field and the
  // fields above it, empties those below, narrows the lists below, closes
  // the drop-down and pauses a running loop.
  void pickAutoLocation(LocationLevel level, int row);
  // Empties the location and range fields and their conditions. The port
  // fields, a running loop and the stored lines stay.
  void clearAutoProxyFilters();
  // The auto link from the form's conditions.
  void updateAutoProxyLink();
  // The Start/Stop button; the stop also ends the loop at sign-out.
  void tapAutoProxyButton();
  void stopAutoProxy();
  // When no dialog is open, asks whether the running auto-proxy may pause;
  // "Confirm" stops it and runs `onConfirmed`.
  void showAutoProxyPauseConfirm(Done onConfirmed);
  // A billing switch: while the loop runs, asks whether it may pause and,
  // once it has, runs `paused`; else runs `paused` at once.
  void pauseForBillingSwitch(bool toIpBilling, Done paused);
  // The form's first values: a switch time of 30 minutes and ports 40000
  // to 40009.
  void fillFormDefaults();

  // The loop runs: from a Start until a Stop, a sign-out, a billing switch
  // or an edit of the form.
  const QProperty<bool>& isAutoProxyRunning() const { return isAutoProxyRunning_; }

  // The form's conditions.
  const QProperty<FilterModel>& autoProxyFilter() const { return autoProxyFilter_; }
  // The loop behind the form's Start/Stop button.
  const AutoProxyRunner& autoProxyRunner() const { return *autoProxyRunner_; }

 private:
  friend class PartProbe;  // Tests set a case up through it.

  QProperty<FilterModel> autoProxyFilter_;
  QProperty<bool> isAutoProxyRunning_{false};
  AutoProxyRunner* autoProxyRunner_ = nullptr;

  Services& services_;
  HomeSearchViewModel& search_;
  HomeSettingViewModel& settings_;
  // Where the extraction links point.
  const ApiLinkPart& apiLink_;
  AutoProxyHooks hooks_;
};

}  // namespace kiv::ui
