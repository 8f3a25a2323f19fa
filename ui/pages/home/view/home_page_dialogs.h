#pragma once

namespace kiv::ui {

class DialogHost;
class HomePageController;

// Registers the account dialogs the controller opens: registration, CD key
// and feedback. Each is built anew at every opening and closes when the
// user taps outside it.
void registerAccountDialogs(DialogHost& dialogs, HomePageController* controller);

}  // namespace kiv::ui
