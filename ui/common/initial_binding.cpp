/*
 * Registers factories for two shared objects and builds neither; each is constructed by its first
 * find, whatever the order of registration here.
 */
#include "common/initial_binding.h"

#include "common/instance_registry.h"
#include "http/request_repository.h"
#include "pages/home/controller/home_page_controller.h"

namespace kiv::ui {

void InitialBinding::dependencies(InstanceRegistry& registry) {
  registry.lazyPut<RequestRepository>([] { return std::make_unique<RequestRepository>(); });
  registry.lazyPut<HomePageController>([] { return std::make_unique<HomePageController>(); });
}

}  // namespace kiv::ui
