#pragma once

#include <QObject>

#include "utils/text_editing_controller.h"

namespace kiv::ui {

// The fields of the feedback form. The account session fills the name and
// e-mail at sign-in and empties them at sign-out.
class FeedbackViewModel : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  TextEditingController contentController;
  TextEditingController feedbackEmailController;
  TextEditingController nameController;
};

}  // namespace kiv::ui
