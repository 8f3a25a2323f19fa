#pragma once

#include "common/lifecycle_controller.h"

namespace kiv::ui {

class RequestRepository;

// Base of the user interface's controllers: gives each one the repository
// through which it reaches the provider.
class BaseGetController : public LifecycleController {
  Q_OBJECT
 public:
  explicit BaseGetController(RequestRepository& repository, QObject* parent = nullptr)
      : LifecycleController(parent), request(&repository) {}

  RequestRepository* request;
};

}  // namespace kiv::ui
