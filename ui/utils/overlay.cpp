/*
 * Passes loading and toast requests on to the one presenter set with setPresenter, and drops them
 * while none is set.
 */
#include "utils/overlay.h"

namespace kiv::ui {
namespace {

// Returns a reference so that setPresenter can assign through it. The presenter is not owned: it
// must be unset or replaced before it is destroyed.
OverlayPresenter*& currentPresenter() {
  static OverlayPresenter* presenter = nullptr;
  return presenter;
}

void toast(ToastKind kind, const QString& text) {
  if (OverlayPresenter* p = currentPresenter()) p->showToast(kind, text);
}

}  // namespace

void Overlay::show(const QString& status) {
  if (OverlayPresenter* p = currentPresenter()) p->showLoading(status);
}

void Overlay::dismiss() {
  if (OverlayPresenter* p = currentPresenter()) p->dismiss();
}

void Overlay::showSuccess(const QString& text) { toast(ToastKind::Success, text); }
void Overlay::showInfo(const QString& text) { toast(ToastKind::Info, text); }
void Overlay::showError(const QString& text) { toast(ToastKind::Error, text); }

void Overlay::setPresenter(OverlayPresenter* presenter) { currentPresenter() = presenter; }

OverlayPresenter* Overlay::presenter() { return currentPresenter(); }

}  // namespace kiv::ui
