#pragma once

#include <QPointer>

#include "common/effects.h"

namespace kiv::ui {

class DialogHost;
class OverlayWidget;

// The window's side of the effects: toasts and the loading indicator on the
// root page's overlay, dialogs on its dialog host, context menus as popup
// menus, the system clipboard and the desktop's browser.
class WindowEffects final : public Effects {
 public:
  WindowEffects(OverlayWidget* overlay, DialogHost* dialogs);

  void showToast(ToastKind kind, const QString& text) override;
  void showLoading(const QString& status = {}) override;
  void dismissLoading() override;
  void showErrorOverlay(const QString& message) override;

  void openDialog(DialogKind kind, DialogDone done = {}) override;
  void openReturnIpResult(const ReturnIpOutcome& outcome) override;
  void closeTopDialog() override;
  bool isDialogOpen() const override;

  void openMenu(const QPoint& at, const QList<MenuEntry>& entries, MenuDone done) override;
  void copyToClipboard(const QString& text) override;

 protected:
  bool openWebPage(const QUrl& url) override;

 private:
  QPointer<OverlayWidget> overlay_;
  QPointer<DialogHost> dialogs_;
};

}  // namespace kiv::ui
