#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>

#include <functional>
#include <optional>

#include "http/request.h"
#include "model/filter_model.h"
#include "model/line_model.h"
#include "model/login_model.h"
#include "pages/home/viewmodel/list_sort_view_models.h"
#include "utils/observable_list.h"

namespace kiv::ui {

class AccountPart;
struct Services;

// What the line list needs from the rest of the window. A hook: the menu is
// the root page's, which no part holds.
struct LineListHooks {
  // The root page's line-count menu goes down.
  std::function<void()> closeExtractNumMenu;
};

// The rotating-IP pane's line list: the provider's exit lines for the
// filter bar's criteria, their sort marks and the line count. Its state is
// read through the const accessors and changed only by its operations.
class LineListPart : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void()>;

  // Lines are asked for only while the account is signed in, with its
  // stored user name.
  LineListPart(Services& services, const AccountPart& account, LineListHooks hooks,
               QObject* parent = nullptr);

  // Fetches the line list with the filter's criteria (only while signed in)
  // and replaces lineList with the answer's first lines, as many as were
  // asked for (the rest is left out and logged). Time-outs are repeated at once and
  // rate limits after 2 s, both with the filter of that moment and without
  // the callbacks; a failure of the request itself keeps the list and shows
  // its message; a refusal by the provider empties the list ("No matching
  // IP found"). `done` runs once the request and its callbacks are over.
  void MaingetLineListRequest(const FilterModel& filter, bool isLoading = false,
                              std::function<void(const QList<LineModel>&)> successBlock = {},
                              FailCallback fail = {}, Done done = {});
  // The line list again with the filter of that moment.
  void reload(bool isLoading = false);
  // The first part of a dotted IPv4 text, 0..255; none for anything else.
  static std::optional<int> _extractFirstOctet(const QString& text);
  // A press on a sortable title of the list's header: sorts the list by the
  // code, ascending unless it was last sorted by it ascending.
  void sortLineList(int code);
  // Line count: closes the menu, shows and stores the count, reloads the
  // line list with the loading overlay (only while signed in).
  void chooseExtractNum(const QString& count);
  // Sign-out: the account's lines are no longer shown.
  void clearLines();
  // The filter bar's criteria that the next search and refresh use.
  void setFilter(const FilterModel& filter);

  // Published list: the screens show it through a table model.
  const ObservableList<LineModel>& lineList() const { return lineList_; }
  // The last answer held fewer lines than a full page.
  const QProperty<bool>& isLineListComplete() const { return isLineListComplete_; }
  // The filter bar's criteria for the line list.
  const QProperty<FilterModel>& proxyListFilter() const { return proxyListFilter_; }
  // The line count as its menu shows it.
  const QProperty<QString>& extractNumText() const { return extractNumText_; }
  const ProxyListSortViewModel& proxyListSortViewModel() const { return *proxyListSortViewModel_; }

 private:
  friend class PartProbe;  // Tests set a case up through it.

  ObservableList<LineModel> lineList_;
  QProperty<bool> isLineListComplete_{false};
  QProperty<FilterModel> proxyListFilter_;
  QProperty<QString> extractNumText_{QStringLiteral("100")};
  ProxyListSortViewModel* proxyListSortViewModel_ = new ProxyListSortViewModel(this);

  // Wraps an answer's callback so that it does nothing once the part is
  // gone, as at shutdown.
  template <class Callback>
  auto whileAlive(Callback callback) {
    return [self = QPointer<LineListPart>(this), callback = std::move(callback)](auto&&... args) {
      if (self) callback(std::forward<decltype(args)>(args)...);
    };
  }
  // A failed line request: asked again, kept or emptied as its code says.
  void onRefused(int code, const QString& message);
  // Takes an answer's lines into the list, at most `asked` of them; yields
  // them as listed.
  QList<LineModel> onLines(const QList<LineModel>& received, int asked);

  Services& services_;
  const AccountPart& account_;
  LineListHooks hooks_;
};

}  // namespace kiv::ui
