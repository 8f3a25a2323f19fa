/*
 * Serves as the presenter behind ui::Overlay while it lives and turns each call into list entries,
 * so a test can check the texts shown and, through events, their order.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "utils/overlay.h"

namespace kiv::test {

// Records what the request layer shows: loading, dismiss, and error toasts.
class OverlayRecorder : public ui::OverlayPresenter {
 public:
  OverlayRecorder() { ui::Overlay::setPresenter(this); }
  // Clears the presenter without restoring an earlier one, so the lifetimes of two recorders must
  // not overlap.
  ~OverlayRecorder() override { ui::Overlay::setPresenter(nullptr); }
  OverlayRecorder(const OverlayRecorder&) = delete;
  OverlayRecorder& operator=(const OverlayRecorder&) = delete;

  void showLoading(const QString&) override { events.append(QStringLiteral("loading")); }
  void showToast(ui::ToastKind kind, const QString& text) override {
    if (kind == ui::ToastKind::Error) errors.append(text);
    toasts.append(text);
    events.append(QStringLiteral("toast"));
  }
  void dismiss() override { events.append(QStringLiteral("dismiss")); }

  QStringList errors;
  QStringList toasts;  // of every kind
  QStringList events;
};

}  // namespace kiv::test
