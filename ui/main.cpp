// Entry of the App library: the host program loads it and calls kivAppMain
// once with its window and channels.
#include "app/app_start.h"
#include "app_entry.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool kivAppMain(const kiv::app::HostContext* context) {
  return context != nullptr && kiv::ui::startApplication(*context);
}

static_assert(std::is_same_v<decltype(&kivAppMain), kiv::app::AppMainFunction>);
