#pragma once

#include "common/lifecycle_controller.h"

namespace kiv::ui {

class RequestRepository;

// Base of the user interface's controllers: gives each one the shared
// RequestRepository through which it reaches the provider.
class BaseGetController : public LifecycleController {
  Q_OBJECT
 public:
  using LifecycleController::LifecycleController;

  // Sets `request` from the registry, creating the repository if needed.
  void onInit() override;

  RequestRepository* request = nullptr;
};

}  // namespace kiv::ui
