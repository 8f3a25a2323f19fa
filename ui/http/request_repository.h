#pragma once

#include <QObject>

namespace kiv::ui {

// The provider's API calls. Holds no state: any number of instances behave
// alike; the registry shares one.
class RequestRepository : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

}  // namespace kiv::ui
