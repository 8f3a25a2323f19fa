/*
 * Creates shared objects on first lookup and tears them down in reverse. findOrCreate runs the
 * stored factory, appends the type to creationOrder_ and then calls onInit; reset walks that list
 * backwards and calls onClose before it releases an instance. A dependency looked up inside a
 * factory is finished first, so it is listed earlier and outlives the object that needed it.
 */
#include "common/instance_registry.h"

#include "common/logger.h"

#include <QtGlobal>

#include <cxxabi.h>

#include <cstdlib>

namespace kiv::ui {

InstanceRegistry::~InstanceRegistry() { reset(); }

void* InstanceRegistry::findOrCreate(std::type_index type) {
  auto it = entries_.find(type);
  if (it == entries_.end()) {
    qFatal("InstanceRegistry: %s was never registered", type.name());
  }
  if (it->second.instance) return it->second.instance.get();
  // Catches cycles between factories: if creating A looks up B and creating B looks up A, the
  // second lookup of A stops here instead of recursing without end.
  if (it->second.creating) {
    qFatal("InstanceRegistry: %s needs itself while it is created", qPrintable(it->second.name));
  }

  it->second.creating = true;
  Created created = it->second.create();
  // Creation may have registered or created other types; look again.
  Entry& entry = entries_.at(type);
  entry.creating = false;
  entry.instance = std::move(created.instance);
  entry.lifecycle = created.lifecycle;
  creationOrder_.push_back(type);
  Logger::write(QStringLiteral("Instance \"%1\" has been created").arg(entry.name));

  void* instance = entry.instance.get();
  if (LifecycleController* lifecycle = entry.lifecycle) {
    const QString name = entry.name;
    // The instance is already stored, so a lookup of this type from within onInit returns it.
    lifecycle->onInit();
    Logger::write(QStringLiteral("\"%1\" has been initialized").arg(name));
  }
  return instance;
}

void InstanceRegistry::reset() {
  // Newest first: a later object may use an earlier one while it closes.
  while (!creationOrder_.empty()) {
    const std::type_index type = creationOrder_.back();
    creationOrder_.pop_back();
    auto it = entries_.find(type);
    if (it == entries_.end() || !it->second.instance) continue;
    if (it->second.lifecycle != nullptr) it->second.lifecycle->onClose();
    // Looked up again because onClose may have changed the map. Moving the pointer out empties the
    // entry before the destructor runs, so isCreated is already false by then.
    std::shared_ptr<void> instance = std::move(entries_.at(type).instance);
    instance.reset();
  }
  entries_.clear();
}

QString InstanceRegistry::typeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = status == 0 && demangled != nullptr ? QString::fromLatin1(demangled)
                                                     : QString::fromLatin1(type.name());
  // The demangler allocates its result with malloc; freeing null after a failure does nothing.
  std::free(demangled);
  // "kiv::ui::HomePageController" reads better as "HomePageController".
  const qsizetype lastScope = name.lastIndexOf(QLatin1String("::"));
  return lastScope >= 0 ? name.mid(lastScope + 2) : name;
}

}  // namespace kiv::ui
