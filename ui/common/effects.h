#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace kiv::ui {

enum class ToastKind { Success, Info, Error, Text };

// The modal dialogs of the main window. Each view registers how its dialog is
// built; a dialog says itself whether a tap outside it closes it.
enum class DialogKind {
  SignIn,
  Register,
  CdKey,
  Feedback,
  InsufficientIpBalance,
  AutoProxyPauseConfirm,
  ReturnIpResult,
};

// What one IP-return result dialog shows: whether the refund went through
// and, when it did, the balance change ("41 -> 42").
struct ReturnIpOutcome {
  bool succeeded = false;
  QString balanceText{};
};

// How a dialog was closed: by its confirming button, or any other way (its
// close icon, a cancel button, a tap outside it, closeTopDialog).
enum class DialogAnswer { Closed, Confirmed };
using DialogDone = std::function<void(DialogAnswer answer)>;

// One entry of a context menu; an entry with a submenu opens it instead of
// being chosen. `id` is what the choice reports.
struct MenuEntry {
  QString id;
  QString text;
  QList<MenuEntry> submenu{};
  // The submenu scrolls beyond this height; 0 for no limit.
  int submenuMaxHeight = 0;
};
// The id of the chosen entry, or none when the menu closed without a choice.
using MenuDone = std::function<void(const std::optional<QString>& chosenId)>;

// Only http and https addresses with a host go to the browser: other schemes
// (file:, custom handlers) could run local programs.
bool isWebAddress(const QUrl& url);

// Everything through which controllers and the request layer reach the user:
// toasts, the loading indicator, the error overlay, dialogs, context menus,
// the clipboard and the browser. The window implements it; tests record it
// and script the user's answers. UI thread only.
class Effects {
 public:
  virtual ~Effects() = default;

  // A toast disappears by itself after 2 s; a tap dismisses it earlier. It
  // replaces the loading indicator.
  virtual void showToast(ToastKind kind, const QString& text) = 0;
  // The loading indicator, with an optional status text under it, until
  // dismissLoading or a toast replaces it. A toast it covers shows again,
  // for the rest of its time, once the loading is dismissed; dismissLoading
  // leaves a toast shown meanwhile in place.
  virtual void showLoading(const QString& status = {}) = 0;
  virtual void dismissLoading() = 0;
  // The request layer's failure report: the message, as the error toast shows it.
  virtual void showErrorOverlay(const QString& message) = 0;

  // Opens a modal dialog above everything but the toasts; `done` runs once
  // it is closed. A dialog of a kind that is already open is brought forward
  // instead of being opened twice (its first `done` stays the one that runs).
  virtual void openDialog(DialogKind kind, DialogDone done = {}) = 0;
  // The result dialog (DialogKind::ReturnIpResult) of one IP return. Every
  // result opens a dialog of its own, even while another one is open: two
  // returns in a row show both outcomes.
  virtual void openReturnIpResult(const ReturnIpOutcome& outcome) = 0;
  virtual void closeTopDialog() = 0;
  virtual bool isDialogOpen() const = 0;

  // A context menu at a point of the screen; `done` runs once, with the
  // choice or none.
  virtual void openMenu(const QPoint& at, const QList<MenuEntry>& entries, MenuDone done) = 0;

  virtual void copyToClipboard(const QString& text) = 0;

  // Opens a web address in the system browser; false for anything that is
  // not an http or https address, and when no browser took it.
  bool openInBrowser(const QUrl& url) { return isWebAddress(url) && openWebPage(url); }

  void showSuccess(const QString& text) { showToast(ToastKind::Success, text); }
  void showInfo(const QString& text) { showToast(ToastKind::Info, text); }
  void showError(const QString& text) { showToast(ToastKind::Error, text); }
  void showText(const QString& text) { showToast(ToastKind::Text, text); }

 protected:
  // Called with web addresses only.
  virtual bool openWebPage(const QUrl& url) = 0;
};

}  // namespace kiv::ui
