#pragma once

#include <QString>

#include <functional>

#include "common/enums.h"
#include "pages/home/controller/bind_form.h"

namespace kiv::ui {

// One binding on its way through the engine: where it comes from, the form
// that went out, and whom to tell how it ended.
struct PendingBinding {
  QString port;
  SetPortType type = SetPortType::other;
  BindSource source;
  BindForm form;
  // A binding the user asked for: overlay, success messages, reloads. The
  // engine client's repeat on the loopback address is always silent.
  bool isLoading = false;
  // Whether the engine answered code 0.
  std::function<void(bool bound)> done;

  void finish(bool bound) const {
    if (done) done(bound);
  }
};

}  // namespace kiv::ui
