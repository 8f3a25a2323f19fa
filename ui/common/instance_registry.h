#pragma once

#include "common/lifecycle_controller.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kiv::ui {

// A tiny registry of shared objects, created on their first lookup. The root
// application owns one:
//
//   registry.lazyPut<HomePageController>(
//       [&services] { return std::make_unique<HomePageController>(services); });
//   auto* controller = registry.find<HomePageController>();
//
// An object derived from LifecycleController gets onInit() right after it is
// created and onClose() before it is deleted. UI thread only.
class InstanceRegistry {
 public:
  InstanceRegistry() = default;
  ~InstanceRegistry();
  InstanceRegistry(const InstanceRegistry&) = delete;
  InstanceRegistry& operator=(const InstanceRegistry&) = delete;

  // Registers how to create T. A type that already has an instance keeps it.
  template <class T>
  void lazyPut(std::function<std::unique_ptr<T>()> factory) {
    Entry& entry = entries_[std::type_index(typeid(T))];
    if (entry.instance) return;
    entry.name = typeName(typeid(T));
    entry.create = [factory = std::move(factory)]() -> Created {
      std::unique_ptr<T> object = factory();
      Created created;
      if constexpr (std::is_base_of_v<LifecycleController, T>) {
        created.lifecycle = object.get();
      }
      created.instance = std::shared_ptr<void>(std::move(object));
      return created;
    };
  }

  // The shared T, created (and initialised) now if this is the first lookup.
  // Aborts when T was never registered: that is a wiring mistake.
  template <class T>
  T* find() {
    return static_cast<T*>(findOrCreate(std::type_index(typeid(T))));
  }

  template <class T>
  bool isRegistered() const {
    return entries_.count(std::type_index(typeid(T))) != 0;
  }

  template <class T>
  bool isCreated() const {
    const auto it = entries_.find(std::type_index(typeid(T)));
    return it != entries_.end() && it->second.instance != nullptr;
  }

  // Closes and deletes every instance, newest first, and forgets every
  // registration. Run when the root application goes away.
  void reset();

 private:
  struct Created {
    std::shared_ptr<void> instance;
    LifecycleController* lifecycle = nullptr;
  };
  struct Entry {
    QString name;
    std::function<Created()> create;
    std::shared_ptr<void> instance;
    LifecycleController* lifecycle = nullptr;
    bool creating = false;
  };

  void* findOrCreate(std::type_index type);
  static QString typeName(const std::type_info& type);

  std::unordered_map<std::type_index, Entry> entries_;
  std::vector<std::type_index> creationOrder_;
};

}  // namespace kiv::ui
