#pragma once

#include <QObject>

#include <functional>

#include "utils/text_editing_controller.h"

namespace kiv::ui {

struct Services;

// The fields of the feedback form. The account session fills the name and
// e-mail at sign-in and empties them at sign-out; the texts outlive the
// dialog, so a reopened form shows what was typed before.
class FeedbackViewModel : public QObject {
  Q_OBJECT
 public:
  explicit FeedbackViewModel(Services& services, QObject* parent = nullptr);

  // Refuses an empty description with an info toast and sends nothing;
  // otherwise sends name, description and e-mail as typed. Success shows
  // "Feedback success", then runs `closeDialog`; the fields keep their
  // texts. A failure leaves the request layer's report only.
  void feedback(std::function<void()> closeDialog);

  TextEditingController contentController;
  TextEditingController feedbackEmailController;
  TextEditingController nameController;

 private:
  Services& services_;
};

}  // namespace kiv::ui
