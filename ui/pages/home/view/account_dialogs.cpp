/*
 * Registers three account cards with the dialog host, each through a factory that builds a fresh
 * card when called and takes the size from the card's class.
 */
#include "pages/home/view/account_dialogs.h"

#include "pages/home/view/home_cdk_view.h"
#include "pages/home/view/home_newfeedback_view.h"
#include "pages/login/view/register_page.h"
#include "widget/dialog_host.h"

namespace kiv::ui {
namespace {

template <class Card>
void registerCard(DialogHost& dialogs, DialogKind kind, HomePageController* controller) {
  // The factory keeps the controller pointer, so the controller must stay valid for as long as the
  // host can call it.
  dialogs.registerDialog(kind, [controller] {
    return DialogHost::Dialog{new Card(controller), {Card::kWidth, Card::kHeight}, true};
  });
}

}  // namespace

void registerAccountDialogs(DialogHost& dialogs, HomePageController* controller) {
  registerCard<RegisterPage>(dialogs, DialogKind::Register, controller);
  registerCard<HomeCdkView>(dialogs, DialogKind::CdKey, controller);
  registerCard<HomeNewfeedbackView>(dialogs, DialogKind::Feedback, controller);
}

}  // namespace kiv::ui
