#pragma once

namespace kiv::ui {

class InstanceRegistry;

// The shared objects that the root application registers once at start,
// each created on its first lookup.
class InitialBinding {
 public:
  // Registers RequestRepository, then HomePageController, in that order.
  static void dependencies(InstanceRegistry& registry);
};

}  // namespace kiv::ui
