#pragma once

namespace kiv::ui {

class InstanceRegistry;
struct Services;

// The shared objects that the root application registers once at start,
// each created on its first lookup with the services of the interface.
class InitialBinding {
 public:
  // Registers HomePageController.
  static void dependencies(InstanceRegistry& registry, Services& services);
};

}  // namespace kiv::ui
