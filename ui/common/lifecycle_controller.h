#pragma once

#include <QObject>

namespace kiv::ui {

// Base of the objects the registry creates with a life cycle: onInit runs
// once, right after creation on the first lookup; onClose runs once, before
// the registry deletes it.
class LifecycleController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void onInit() {}
  virtual void onClose() {}
};

}  // namespace kiv::ui
