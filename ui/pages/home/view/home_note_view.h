#pragma once

#include "pages/home/view/tips_confirm_overlay.h"

class QLineEdit;

namespace kiv::ui {

// The remark dialog of a favourite: an overlay of the root page, shown
// while the controller's showNoteView is true. The field edits the
// controller's remark text; "Confirm" saves it for the favourite the
// controller holds, "Cancel" and the close icon only close the dialog.
class HomeNoteView : public TipsConfirmOverlay {
  Q_OBJECT
 public:
  static constexpr QSize kPanelSize{274, 165};

  explicit HomeNoteView(HomePageController& controller, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QLineEdit* field_ = nullptr;
};

}  // namespace kiv::ui
