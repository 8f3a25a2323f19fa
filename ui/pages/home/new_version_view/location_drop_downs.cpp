/*
 * Keeps five search lists placed under the fields of a location form. Each list's flag in the
 * picker leads to sync(), which shows, moves and raises that one list or hides it. An event filter
 * on the owner calls place(), which syncs all five, when the owner moves, resizes, is shown,
 * changes parent or changes language. A picked row goes out through the Pick callback together
 * with its level.
 */
#include "pages/home/new_version_view/location_drop_downs.h"

#include <QEvent>
#include <QTimer>

#include <utility>

#include "widget/bindings.h"
#include "widget/home_search_view.h"
#include "widget/location_field.h"

namespace kiv::ui {
namespace {

constexpr int kDropDownGap = 4;

constexpr std::array kLevels{LocationLevel::Country, LocationLevel::State, LocationLevel::City,
                             LocationLevel::Isp, LocationLevel::Postal};

// The level's number is the index into views_, so the levels must be numbered from 0 to 4.
int slot(LocationLevel level) { return static_cast<int>(level); }

}  // namespace

LocationDropDowns::LocationDropDowns(LocationPicker& lists, const QProperty<bool>& dark, Pick pick,
                                     Anchor anchor, QWidget* owner, Host host)
    : QObject(owner), picker_(lists), anchor_(std::move(anchor)), owner_(owner), host_(host) {
  // Turns the one two-argument callback into a one-argument callback for each list. Each returned
  // function has its own copy of pick, as five lists need one.
  const auto onSelect = [pick = std::move(pick)](LocationLevel level) {
    return [pick, level](int row) { pick(level, row); };
  };
  QWidget* over = this->host();
  views_[slot(LocationLevel::Country)] =
      new HomeSearchView(lists.countryModels, dark, onSelect(LocationLevel::Country), over);
  views_[slot(LocationLevel::State)] =
      new HomeSearchView(lists.stateModels, dark, onSelect(LocationLevel::State), over);
  views_[slot(LocationLevel::City)] =
      new HomeSearchView(lists.cityModels, dark, onSelect(LocationLevel::City), over);
  views_[slot(LocationLevel::Isp)] =
      new HomeSearchView(lists.ispModels, dark, onSelect(LocationLevel::Isp), over);
  views_[slot(LocationLevel::Postal)] =
      new HomeSearchView(lists.postalModels, dark, onSelect(LocationLevel::Postal), over);
  for (const LocationLevel level : kLevels) {
    bindCall(
        view(level), [this, level] { sync(level); }, lists.dropDownFlag(level));
  }
  owner->installEventFilter(this);
}

// In the owner's parent they would outlive the owner.
LocationDropDowns::~LocationDropDowns() {
  // A list already destroyed along with its parent has left a null QPointer, and deleting null
  // does nothing, so no list is deleted twice.
  for (const QPointer<HomeSearchView>& view : views_) delete view.data();
}

HomeSearchView* LocationDropDowns::view(LocationLevel level) const { return views_[slot(level)]; }

void LocationDropDowns::place() {
  for (const LocationLevel level : kLevels) sync(level);
}

bool LocationDropDowns::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      for (const QPointer<HomeSearchView>& view : views_) {
        // setParent() also hides a widget, so place() has to follow to show the open lists again
        // at positions in the new host.
        if (view && view->parentWidget() != host()) view->setParent(host());
      }
      place();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
      place();
      break;
    case QEvent::LanguageChange:
      // Other texts move the fields once the layout has run.
      QTimer::singleShot(0, this, [this] { place(); });
      break;
    default:
      break;
  }
  // The owner still handles the event itself: the filter only watches.
  return QObject::eventFilter(watched, event);
}

QWidget* LocationDropDowns::host() const {
  if (host_ == Host::OwnerParent && owner_->parentWidget()) return owner_->parentWidget();
  return owner_;
}

void LocationDropDowns::sync(LocationLevel level) {
  HomeSearchView* view = this->view(level);
  if (!view) return;
  const bool open = picker_.dropDownFlag(level).value();
  // The anchor is asked for only when the flag is up. A closed list and an open one without a
  // field both end up hidden.
  LocationField* anchor = open ? anchor_(level) : nullptr;
  view->setVisible(anchor != nullptr);
  if (!anchor) return;
  // mapTo() needs the list's parent to be an ancestor of the field. For a field 30 high at (20,
  // 50) in the host, the list goes to (20, 50 + 30 + 4) = (20, 84).
  view->move(anchor->mapTo(view->parentWidget(), QPoint(0, anchor->height() + kDropDownGap)));
  view->raise();
}

}  // namespace kiv::ui
