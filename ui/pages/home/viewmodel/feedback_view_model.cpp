/*
 * Checks the form's description, hands the texts to the request repository and reports the outcome
 * as a toast. The check comes first, so an empty description costs no request.
 */
#include "pages/home/viewmodel/feedback_view_model.h"

#include "common/effects.h"
#include "common/services.h"
#include "http/request_repository.h"
#include "lang/tr.h"

namespace kiv::ui {

FeedbackViewModel::FeedbackViewModel(Services& services, QObject* parent)
    : QObject(parent), services_(services) {}

void FeedbackViewModel::feedback(std::function<void()> closeDialog) {
  if (contentController.text().isEmpty()) {
    services_.effects.showInfo(trKey("\"Detailed description\" Can not be empty!"));
    return;
  }
  // The effects outlive every request: the toast still shows when the form
  // was closed meanwhile.
  services_.repository.feedbackRequest(
      nameController.text(), contentController.text(), feedbackEmailController.text(),
      [effects = &services_.effects, closeDialog = std::move(closeDialog)] {
        effects->showSuccess(trKey("Feedback success"));
        // The caller may pass an empty function; calling one would throw std::bad_function_call.
        if (closeDialog) closeDialog();
      });
}

}  // namespace kiv::ui
