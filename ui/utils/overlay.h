#pragma once

#include <QString>

namespace kiv::ui {

enum class ToastKind { Success, Info, Error };

// What shows the loading indicator and the toasts: the root application's
// overlay widget in the program, a recorder in tests.
class OverlayPresenter {
 public:
  virtual ~OverlayPresenter() = default;
  virtual void showLoading(const QString& status) = 0;
  // Replaces the loading indicator; disappears by itself after 2 s.
  virtual void showToast(ToastKind kind, const QString& text) = 0;
  virtual void dismiss() = 0;
};

// The loading overlay and toasts, for code that has no widgets (controllers,
// the request layer). Without a presenter every call does nothing. UI thread.
class Overlay {
 public:
  static void show(const QString& status = {});
  static void dismiss();
  static void showSuccess(const QString& text);
  static void showInfo(const QString& text);
  static void showError(const QString& text);

  static void setPresenter(OverlayPresenter* presenter);
  static OverlayPresenter* presenter();
};

}  // namespace kiv::ui
