/*
 * Runs the base class's start-up step first, then points request at the shared repository looked
 * up in the registry.
 */
#include "common/base_get_controller.h"

#include "common/instance_registry.h"
#include "http/request_repository.h"

namespace kiv::ui {

void BaseGetController::onInit() {
  LifecycleController::onInit();
  request = InstanceRegistry::global().find<RequestRepository>();
}

}  // namespace kiv::ui
