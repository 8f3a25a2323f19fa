/*
 * Hands the registry a factory that holds `services` by reference, so `services` must still exist
 * whenever it runs.
 */
#include "initial_binding.h"

#include "common/instance_registry.h"
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

void InitialBinding::dependencies(InstanceRegistry& registry, Services& services) {
  registry.lazyPut<HomePageController>(
      [&services] { return std::make_unique<HomePageController>(services); });
}

}  // namespace kiv::ui
