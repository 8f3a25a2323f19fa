#pragma once

#include "pages/home/view/tips_confirm_overlay.h"

class QLineEdit;

namespace kiv::ui {

class FavoritesPart;
struct DialogFields;

// The remark dialog of a favourite: an overlay of the root page, shown
// while the chrome has it open. The field edits the favourites'
// remark text; "Confirm" saves it for the favourite the favourites hold,
// "Cancel" and the close icon only close the dialog.
class HomeNoteView : public TipsConfirmOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{274, 165};

  HomeNoteView(const RootPageChrome& chrome, DialogFields& fields, FavoritesPart& favorites,
               QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLineEdit* field_ = nullptr;
};

}  // namespace kiv::ui
