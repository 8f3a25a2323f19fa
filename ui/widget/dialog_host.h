#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <any>
#include <functional>
#include <map>

#include "common/effects.h"

namespace kiv::ui {

class DialogBarrier;

// The modal dialogs of the main window: a stack above the root page and all
// its overlays (only the toasts stay above it). Each dialog's card sits
// centred over a dim barrier that covers the root page; each dialog says
// whether a tap on the barrier closes it. The flag-driven overlays of the root
// page are not dialogs and never come here.
//
//   host.registerDialog(DialogKind::SignIn, [&] {
//     return DialogHost::Dialog{new LoginPage(chrome, account, dialogs), {300, 420}, true};
//   });
//   host.open(DialogKind::SignIn, [](DialogAnswer answer) { ... });
//   DialogHost::closeDialogOf(card, DialogAnswer::Confirmed);  // from inside a card
//
// A dialog that shows one result is built from that result
// (registerValueDialog, openWith); each result gets a dialog of its own.
class DialogHost : public QObject {
  Q_OBJECT
 public:
  struct Dialog {
    QWidget* card = nullptr;
    QSize size;
    bool closesOnOutsideTap = true;
  };
  using Factory = std::function<Dialog()>;
  using ValueFactory = std::function<Dialog(const std::any& value)>;

  explicit DialogHost(QWidget* root);
  ~DialogHost() override;

  void registerDialog(DialogKind kind, Factory factory);
  void registerValueDialog(DialogKind kind, ValueFactory factory);

  // Builds and shows a dialog of the kind; one already open is brought to
  // the top instead. `done` runs once it closes.
  void open(DialogKind kind, DialogDone done = {});
  // Builds and shows a dialog of the kind from the value, on top; one of the
  // kind already open stays as it is.
  void openWith(DialogKind kind, const std::any& value, DialogDone done = {});
  void closeTop(DialogAnswer answer = DialogAnswer::Closed);
  bool isOpen() const { return !stack_.isEmpty(); }
  int depth() const { return static_cast<int>(stack_.size()); }
  QWidget* topCard() const;
  // The card of the open dialog of the kind, if any.
  QWidget* cardOf(DialogKind kind) const;

  // Closes the dialog that holds `card` (a card closing itself).
  static void closeDialogOf(QWidget* card, DialogAnswer answer = DialogAnswer::Closed);

 private:
  struct Entry {
    DialogKind kind;
    QPointer<DialogBarrier> barrier;
    DialogDone done;
  };

  void close(DialogBarrier* barrier, DialogAnswer answer);
  void show(DialogKind kind, const Dialog& dialog, DialogDone done);
  void raiseToasts();

  QWidget* root_;
  std::map<DialogKind, Factory> factories_;
  std::map<DialogKind, ValueFactory> valueFactories_;
  QList<Entry> stack_;

  friend class DialogBarrier;
};

}  // namespace kiv::ui
