#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "http/request.h"
#include "model/filter_model.h"
#include "model/todayList_model.h"
#include "pages/home/controller/today_list_hooks.h"
#include "pages/home/viewmodel/list_sort_view_models.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class AccountPart;
class AccountSession;
class PortBindings;
class ProviderDataPart;
class ReturnIpRequests;
class StoredTodayLists;
struct Services;

// The today list: the provider's list of the lines extracted today merged
// with the stored API today list, the bound lines that went offline, the
// port check of a row and the return of a dead line. Its state is read
// through the const accessors and changed only by its operations.
class TodayListPart : public QObject {
 public:
  // The account says whether and as whom the window is signed in and which
  // billing mode is in force; the provider's data names the check address.
  TodayListPart(Services& services, PortBindings& portBindings, StoredTodayLists& storedToday,
                const AccountSession& session, const AccountPart& account,
                const ProviderDataPart& providerData, TodayListHooks hooks,
                QObject* parent = nullptr);
  ~TodayListPart() override;

  const ObservableList<TodayListModel>& todayList() const { return todayList_; }
  const ObservableList<TodayListModel>& invalidList() const { return invalidList_; }
  // The today list holds bound lines that went offline, and how many.
  const QProperty<bool>& hasInvalidLines() const { return hasInvalidLines_; }
  const QProperty<QString>& invalidCountText() const { return invalidCountText_; }
  // Some today entry carries the API tag, the traffic tag, both.
  const QProperty<bool>& todayHasApiTag() const { return todayHasApiTag_; }
  const QProperty<bool>& todayHasTrafficTag() const { return todayHasTrafficTag_; }
  const QProperty<bool>& todayHasBothTags() const { return todayHasBothTags_; }
  const QProperty<FilterModel>& todayListFilter() const { return todayListFilter_; }
  // The today list shows its offline entries too; the filter bar's check
  // box on the today tab.
  const QProperty<bool>& showOfflineIp() const { return showOfflineIp_; }
  // What the port-check tip shows.
  const QProperty<bool>& isDetecting() const { return isDetecting_; }
  const QProperty<QString>& detectResultText() const { return detectResultText_; }
  // Seconds a today entry stays listed, from the configuration.
  int effectiveTime() const;
  // The billing mode was switched: the next merge frees no port row.
  void noteBillingSwitch();
  bool billingSwitchedSinceMerge() const { return billingSwitchedSinceMerge_; }
  // The filter bar's criteria that the today tab last searched with.
  void setFilter(const FilterModel& filter);
  // The filter bar's check box on the today tab: offline entries shown too.
  void setShowOffline(bool shown);
  const TodayListSortViewModel& todayListSortViewModel() const { return *todayListSortViewModel_; }

  // Fetches the account's today list (type 0 in IP billing, 3 in traffic
  // billing) and merges it with the stored API today list into todayList,
  // invalidList and the tag flags, then releases the port rows whose line
  // the answer names as over or that were bound too long ago (never a row
  // bound after the request went out, and nothing when an entry of the
  // answer could not be read). Nothing while signed out.
  void MgetTodayListRequest(int type, bool isLoading = false,
                            std::function<void(const QList<TodayListModel>&)> success = {},
                            FailCallback fail = {});
  // MgetTodayListRequest of the billing mode in force, quietly.
  void fetchTodayList();
  // Loads the stored today list and API today list into todayList (in
  // either billing mode) and releases the port rows whose line they name as
  // over or that were bound too long ago. A stored list that cannot be read
  // changes nothing.
  void AddLoclTodayList();
  // Bound entries first, then usable online ones, then online ones, then the
  // rest; newest first within each.
  void sortTodayListDefault();
  // The bound entries of todayList that went offline, each stamped with the
  // time it was first listed, and their count.
  void rebuildInvalidList();
  void updateTodayTags();
  // Frees the bound rows (but static IPs) that `listed` names only as
  // offline or no longer usable, and the rows bound effectiveTime seconds ago
  // or earlier (see port_release.h); rows bound at or after `keepBoundSince`
  // stay. In the table at once, in the engine through freePort. Decided and
  // stored in one step; frees nothing when the table cannot be read. Gives
  // the ports it freed.
  QStringList resetPortForwardList(const QList<TodayListModel>& listed,
                                   std::optional<qint64> keepBoundSince = std::nullopt);

  // The rows others put in the list: a new binding's entry on top; the
  // entries a search found (in the order given); nothing at sign-out.
  void prependEntry(const TodayListModel& entry);
  void showEntries(const QList<TodayListModel>& entries);
  void clearShown();
  // The engine let the ports `gone` names go: the listed entries lose them.
  void forgetPorts(const std::function<bool(int port)>& gone);
  // Every port went (a sign-out): the stored today lists, the API today
  // list included, lose every binding mark (the shown list goes with
  // clearShown).
  void forgetStoredPorts();
  // The port table freed a port, or every port: its entries leave the
  // invalid-line list.
  void dropInvalidOfPort(const QString& port);
  void dropAllInvalid();

  // Asks the engine to fetch `checkUrl` through the local port; exactly one
  // of the callbacks runs.
  void cheakIPisWork(const QString& checkUrl, const QString& port, FailCallback fail,
                     SuccessCallback success);
  // The address a port check fetches: the configuration's check_ip_url,
  // else the build's IP-information address.
  QString checkAddress() const;
  // Checks the port an entry is bound to; the result lands in
  // detectResultText and isDetecting. Binds nothing.
  void detectPortWithAutoRebind(const TodayListModel& entry);
  // "Check" of a today row: the port-check tip, then the check.
  void checkTodayEntry(const TodayListModel& entry);
  // A pointer press on a today row: the right button alone opens the port
  // menu of an online entry within the effective time; an offline or older
  // one only says it expired.
  void pressTodayRow(const QPoint& at, Qt::MouseButtons buttons, const TodayListModel& entry);

  // Where a return of an IP is asked from: the today list checks the port
  // of a bound entry only, the invalid-line list of any entry with a port.
  enum class ReturnIpFrom { TodayList, InvalidList };
  // Asks the provider to refund a line that no longer works. A port that
  // still carries traffic, an online entry without one, or one older than
  // half an hour is refused here. Every return gets a result dialog of its
  // own, with its own outcome and balance change ("41 -> 42").
  void returnIp(const TodayListModel& entry, ReturnIpFrom from);
  // The question mark of the today list's "Return IP" title: what it is for.
  void showReturnIpHelp();
  // A press on a sortable title of the header: sorts the list by the code,
  // ascending unless it was last sorted by it ascending.
  void sortTodayList(int code);
  // "Invalid S5": its overlay while the stored sign-in flag is set, else the
  // sign-in dialog.
  void openInvalidList();

 private:
  friend class PartProbe;  // Tests set a case up through it.

  ObservableList<TodayListModel> todayList_;
  ObservableList<TodayListModel> invalidList_;
  QProperty<bool> hasInvalidLines_{false};
  QProperty<QString> invalidCountText_;
  QProperty<bool> todayHasApiTag_{false};
  QProperty<bool> todayHasTrafficTag_{false};
  QProperty<bool> todayHasBothTags_{false};
  QProperty<FilterModel> todayListFilter_;
  QProperty<bool> showOfflineIp_{true};
  QProperty<bool> isDetecting_{true};
  QProperty<QString> detectResultText_;
  // Number of the latest port check; an older check's time limit passes it by.
  int detectSerial_ = 0;
  bool billingSwitchedSinceMerge_ = false;
  TodayListSortViewModel* todayListSortViewModel_ = new TodayListSortViewModel(this);

  // Wraps a callback that outlives this call so that it does nothing once
  // the part is gone, as at shutdown.
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<TodayListPart>(this), callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }
  // The merge of one provider answer, in one turn of the loop; `sentAt` is
  // when its request went out.
  void mergeTodayList(const ListAnswer<TodayListModel>& answer, int type,
                      const std::function<void(const QList<TodayListModel>&)>& success,
                      qint64 sentAt);

  Services& services_;
  PortBindings& portBindings_;
  StoredTodayLists& storedToday_;
  const AccountSession& session_;
  const AccountPart& account_;
  const ProviderDataPart& providerData_;
  TodayListHooks hooks_;
  ReturnIpRequests* returnIps_ = nullptr;
};

}  // namespace kiv::ui
