#pragma once

#include "utils/text_editing_controller.h"

namespace kiv::ui {

// The texts the sign-in, CD-key and remark dialogs edit. They outlive their
// dialogs: the sign-in fields hold the stored account's e-mail and password
// between openings, and the parts that send them read them here. A view
// model's state, not a part's: the dialogs edit them directly.
struct DialogFields {
  TextEditingController loginEmailController;
  TextEditingController loginPasswordController;
  TextEditingController cdkController;
  TextEditingController remarkController;
};

}  // namespace kiv::ui
