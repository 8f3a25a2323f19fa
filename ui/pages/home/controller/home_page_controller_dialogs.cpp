// The account dialogs of the home controller: the privacy policy.
#include <QUrl>

#include "common/effects.h"
#include "common/macro.h"
#include "http/request_repository.h"
#include "kiv/build_settings.h"
#include "lang/tr.h"
#include "pages/home/controller/home_page_controller.h"
#include "utils/debug_console.h"

namespace kiv::ui {

void HomePageController::openPrivacyPolicy() {
  jumpBrowser(QString::fromUtf8(build::kWebsiteUrl) + QStringLiteral("/privacy_policy.html"));
}

}  // namespace kiv::ui
