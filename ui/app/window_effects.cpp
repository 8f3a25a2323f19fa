/*
 * Carries out the effects that services ask of the window: toasts and loading go to the overlay,
 * dialogs to the dialog host, and menus, the clipboard and web pages to Qt. Without an overlay or
 * dialog host the calls that need one do nothing, except that openDialog still answers its
 * callback.
 */
#include "app/window_effects.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

#include <memory>

#include "widget/dialog_host.h"
#include "widget/overlay_widget.h"
#include "widget/scrolling_menu.h"

namespace kiv::ui {
namespace {

// The property that ties an action to its entry: addEntries writes it and the handler in openMenu
// reads it back.
constexpr char kEntryId[] = "kivEntryId";

// Calls itself for nested entries. Only an entry without a submenu becomes an action with an id,
// so the id of one that opens a submenu is never reported.
void addEntries(QMenu* menu, const QList<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.submenu.isEmpty()) {
      QAction* action = menu->addAction(entry.text);
      action->setProperty(kEntryId, entry.id);
      continue;
    }
    // Taller submenus scroll instead of running off the screen.
    QMenu* submenu = entry.submenuMaxHeight > 0
                         ? new ScrollingMenu(entry.text, entry.submenuMaxHeight, menu)
                         : new QMenu(entry.text, menu);
    submenu->setObjectName(QStringLiteral("ContextSubmenu"));
    menu->addMenu(submenu);
    addEntries(submenu, entry.submenu);
  }
}

}  // namespace

WindowEffects::WindowEffects(OverlayWidget* overlay, DialogHost* dialogs)
    : overlay_(overlay), dialogs_(dialogs) {}

void WindowEffects::showToast(ToastKind kind, const QString& text) {
  if (overlay_) overlay_->showToast(kind, text);
}

void WindowEffects::showLoading(const QString& status) {
  if (overlay_) overlay_->showLoading(status);
}

void WindowEffects::dismissLoading() {
  if (overlay_) overlay_->dismissLoading();
}

void WindowEffects::showErrorOverlay(const QString& message) {
  showToast(ToastKind::Error, message);
}

void WindowEffects::openDialog(DialogKind kind, DialogDone done) {
  if (dialogs_) {
    dialogs_->open(kind, std::move(done));
  } else if (done) {
    // Answers at once, before openDialog returns, so a caller waiting for the dialog isn't left
    // without a result.
    done(DialogAnswer::Closed);
  }
}

void WindowEffects::openReturnIpResult(const ReturnIpOutcome& outcome) {
  if (dialogs_) dialogs_->openWith(DialogKind::ReturnIpResult, outcome);
}

void WindowEffects::closeTopDialog() {
  if (dialogs_) dialogs_->closeTop();
}

bool WindowEffects::isDialogOpen() const { return dialogs_ && dialogs_->isOpen(); }

void WindowEffects::openMenu(const QPoint& at, const QList<MenuEntry>& entries, MenuDone done) {
  // A child of the root page takes the theme's style sheet (a menu is still
  // a window of its own).
  auto* menu = new QMenu(overlay_ ? overlay_->parentWidget() : nullptr);
  menu->setObjectName(QStringLiteral("ContextMenu"));
  addEntries(menu, entries);
  // Both handlers run after openMenu has returned, so the flag and the callback are shared between
  // them on the heap. The flag keeps the callback to one call.
  auto answered = std::make_shared<bool>(false);
  auto shared = std::make_shared<MenuDone>(std::move(done));
  // QMenu also emits this for actions in its submenus, so one connection covers every level.
  QObject::connect(menu, &QMenu::triggered, menu, [answered, shared](QAction* action) {
    if (*answered) return;
    *answered = true;
    if (*shared) (*shared)(action->property(kEntryId).toString());
  });
  // A menu closes before its chosen action fires: the "no choice" answer
  // waits one turn to see whether a choice follows.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, answered, shared] {
    // After a choice the flag is already true here and only the deletion is left; after a click
    // elsewhere it is still false and the callback gets nullopt.
    QTimer::singleShot(0, menu, [menu, answered, shared] {
      if (!*answered) {
        *answered = true;
        if (*shared) (*shared)(std::nullopt);
      }
      // Without this, each menu opened would stay in memory until its parent goes.
      menu->deleteLater();
    });
  });
  // Returns without waiting for a choice; the answer comes later from the event loop.
  menu->popup(at);
}

void WindowEffects::copyToClipboard(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

// True means that the system took the request, not that the page has loaded.
bool WindowEffects::openWebPage(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace kiv::ui
