#include "common/initial_binding.h"

#include "common/instance_registry.h"
#include "http/request_repository.h"

namespace kiv::ui {

void InitialBinding::dependencies(InstanceRegistry& registry) {
  registry.lazyPut<RequestRepository>([] { return std::make_unique<RequestRepository>(); });
  // HomePageController is registered here, after the repository it uses,
  // once the home controller exists.
}

}  // namespace kiv::ui
