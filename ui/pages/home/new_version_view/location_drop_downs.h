#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>

#include <array>
#include <functional>

#include "pages/home/viewmodel/location_picker.h"

class QWidget;

namespace kiv::ui {

class HomeSearchView;
class LocationField;

// The five drop-downs of one location form, laid over a host widget: each
// stands under its field, raised over everything else of the host, while
// its flag is up, and hands a picked row on. They belong to the widget that
// shows the form, follow it (a move, a new size, being shown, a new
// language) and go with it.
class LocationDropDowns : public QObject {
 public:
  // The host is the owner itself, or its parent so that the drop-downs
  // reach over what the parent shows below the owner (then they move along
  // when the owner gets another parent).
  enum class Host { Owner, OwnerParent };
  // The field a drop-down stands under; none while there is nothing to
  // stand under (it stays hidden then).
  using Anchor = std::function<LocationField*(LocationLevel level)>;
  using Pick = std::function<void(LocationLevel level, int row)>;

  LocationDropDowns(LocationPicker& picker, const QProperty<bool>& dark, Pick pick, Anchor anchor,
                    QWidget* owner, Host host);
  ~LocationDropDowns() override;

  HomeSearchView* view(LocationLevel level) const;
  // Puts every drop-down under its field again, shown by its flag.
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* host() const;
  void sync(LocationLevel level);

  LocationPicker& picker_;
  Anchor anchor_;
  QWidget* owner_;
  Host host_;
  std::array<QPointer<HomeSearchView>, 5> views_{};
};

}  // namespace kiv::ui
