/*
 * Hands the dialog host one builder for each of three dialog kinds. A card comes into being only
 * when its builder runs, wired to the controller's chrome, parts and view models, and is returned
 * with the fixed size its own class declares.
 */
#include "pages/home/view/home_page_dialogs.h"

#include "pages/home/controller/account_part.h"
#include "pages/home/controller/dialogs_part.h"
#include "pages/home/controller/home_page_controller.h"
#include "pages/home/controller/provider_pages_part.h"
#include "pages/home/view/home_cdk_view.h"
#include "pages/home/view/home_newfeedback_view.h"
#include "pages/login/view/register_page.h"
#include "widget/dialog_host.h"

namespace kiv::ui {
void registerAccountDialogs(DialogHost& dialogs, HomePageController* controller) {
  // The lambda copies only the pointer and reads the controller's members when the dialog opens,
  // so the controller must outlive this registration; the same holds for the two below.
  dialogs.registerDialog(DialogKind::Register, [controller] {
    auto* card =
        new RegisterPage(controller->chrome, controller->accountDialogs, *controller->dialogs,
                         *controller->pages, *controller->loginViewModel);
    return DialogHost::Dialog{card, {RegisterPage::kWidth, RegisterPage::kHeight}, true};
  });
  dialogs.registerDialog(DialogKind::CdKey, [controller] {
    auto* card = new HomeCdkView(controller->chrome, controller->dialogFields, *controller->account);
    return DialogHost::Dialog{card, {HomeCdkView::kWidth, HomeCdkView::kHeight}, true};
  });
  dialogs.registerDialog(DialogKind::Feedback, [controller] {
    auto* card = new HomeNewfeedbackView(controller->chrome, *controller->feedbackViewModel);
    return DialogHost::Dialog{
        card, {HomeNewfeedbackView::kWidth, HomeNewfeedbackView::kHeight}, true};
  });
}

}  // namespace kiv::ui
