#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "common/effects.h"

namespace kiv::test {

// The one effects of every test: records what the code shows and hands out,
// and answers dialogs and menus as the test scripted them.
//
//   recorder.answerDialog(ui::DialogKind::AutoProxyPauseConfirm, ui::DialogAnswer::Confirmed);
//   recorder.chooseFromMenu("port:50001");
class EffectsRecorder final : public ui::Effects {
 public:
  struct Toast {
    ui::ToastKind kind;
    QString text;
  };
  struct Menu {
    QPoint at;
    QList<ui::MenuEntry> entries;
  };

  // ---- Scripting ----
  // The next dialog of the kind closes at once with the answer; without one
  // a dialog stays open until closeTopDialog or answerTopDialog.
  void answerDialog(ui::DialogKind kind, ui::DialogAnswer answer) {
    scriptedDialogs_[kind].push_back(answer);
  }
  // The next menu is closed with this choice (none: closed without one);
  // without a script a menu is closed without a choice.
  void chooseFromMenu(std::optional<QString> id) { scriptedMenus_.push_back(std::move(id)); }
  void answerTopDialog(ui::DialogAnswer answer) {
    if (open_.isEmpty()) return;
    auto [kind, done] = open_.takeLast();
    if (done) done(answer);
  }

  // ---- Effects ----
  void showToast(ui::ToastKind kind, const QString& text) override {
    if (kind == ui::ToastKind::Error) errors.append(text);
    toasts.append(text);
    toastsByKind.append({kind, text});
    events.append(QStringLiteral("toast"));
  }
  void showLoading(const QString& status = {}) override {
    loadingTexts.append(status);
    events.append(QStringLiteral("loading"));
    if (onLoading) onLoading();
  }
  void dismissLoading() override { events.append(QStringLiteral("dismiss")); }
  void showErrorOverlay(const QString& message) override {
    showToast(ui::ToastKind::Error, message);
  }

  void openDialog(ui::DialogKind kind, ui::DialogDone done = {}) override {
    dialogs.append(kind);
    for (const auto& entry : open_) {
      if (entry.first == kind) return;
    }
    auto& script = scriptedDialogs_[kind];
    if (!script.empty()) {
      const ui::DialogAnswer answer = script.front();
      script.pop_front();
      if (done) done(answer);
      return;
    }
    open_.append({kind, std::move(done)});
  }
  void openReturnIpResult(const ui::ReturnIpOutcome& outcome) override {
    dialogs.append(ui::DialogKind::ReturnIpResult);
    returnIpResults.append(outcome);
    // Each result stands on its own: never folded into one already open.
    open_.append({ui::DialogKind::ReturnIpResult, {}});
  }
  void closeTopDialog() override { answerTopDialog(ui::DialogAnswer::Closed); }
  bool isDialogOpen() const override { return !open_.isEmpty(); }
  QList<ui::DialogKind> openDialogs() const {
    QList<ui::DialogKind> kinds;
    for (const auto& entry : open_) kinds.append(entry.first);
    return kinds;
  }

  void openMenu(const QPoint& at, const QList<ui::MenuEntry>& entries, ui::MenuDone done) override {
    menus.append({at, entries});
    std::optional<QString> choice;
    if (!scriptedMenus_.empty()) {
      choice = scriptedMenus_.front();
      scriptedMenus_.pop_front();
    }
    if (done) done(choice);
  }

  void copyToClipboard(const QString& text) override { clipboard.append(text); }

  // ---- What was recorded ----
  QStringList toasts;  // of every kind, in order
  QList<Toast> toastsByKind;
  QStringList errors;  // error toasts and the error overlay
  QStringList events;  // "loading", "dismiss", "toast"
  QStringList loadingTexts;
  QList<ui::DialogKind> dialogs;               // every opening asked for
  QList<ui::ReturnIpOutcome> returnIpResults;  // each IP return's result dialog
  QList<Menu> menus;
  QStringList clipboard;
  QList<QUrl> browsed;
  // False: no browser takes web addresses, as on a machine without one.
  bool browserAvailable = true;
  // Runs as a loading indicator is shown: a test acts at the moment a
  // request goes out.
  std::function<void()> onLoading;

  QStringList toastsOf(ui::ToastKind kind) const {
    QStringList texts;
    for (const Toast& toast : toastsByKind) {
      if (toast.kind == kind) texts.append(toast.text);
    }
    return texts;
  }

 protected:
  bool openWebPage(const QUrl& url) override {
    if (!browserAvailable) return false;
    browsed.append(url);
    return true;
  }

 private:
  QMap<ui::DialogKind, std::deque<ui::DialogAnswer>> scriptedDialogs_;
  std::deque<std::optional<QString>> scriptedMenus_;
  QList<QPair<ui::DialogKind, ui::DialogDone>> open_;
};

}  // namespace kiv::test
