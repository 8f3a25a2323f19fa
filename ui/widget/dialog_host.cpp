#include "widget/dialog_host.h"

#include <QEvent>
#include <QMouseEvent>

#include "utils/debug_console.h"
#include "widget/overlay_widget.h"

namespace kiv::ui {

// The dim layer under one dialog's card; its colour comes from the theme's
// style sheet (object name "DialogBarrier").
class DialogBarrier : public QWidget {
 public:
  DialogBarrier(DialogHost* host, QWidget* root, const DialogHost::Dialog& dialog)
      : QWidget(root),
        host_(host),
        card_(dialog.card),
        size_(dialog.size),
        closesOnOutsideTap_(dialog.closesOnOutsideTap) {
    setObjectName(QStringLiteral("DialogBarrier"));
    setAttribute(Qt::WA_StyledBackground, true);
    card_->setParent(this);
    if (card_->objectName().isEmpty()) card_->setObjectName(QStringLiteral("DialogCard"));
    card_->setAttribute(Qt::WA_StyledBackground, true);
    root->installEventFilter(this);
    layOut();
  }

  DialogHost* host() const { return host_; }
  QWidget* card() const { return card_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (card_ && card_->geometry().contains(event->position().toPoint())) return;
    if (closesOnOutsideTap_ && host_) host_->close(this, DialogAnswer::Closed);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) layOut();
    return QWidget::eventFilter(watched, event);
  }

 private:
  void layOut() {
    setGeometry(parentWidget()->rect());
    if (!card_) return;
    card_->resize(size_);
    card_->move((width() - size_.width()) / 2, (height() - size_.height()) / 2);
  }

  QPointer<DialogHost> host_;
  QPointer<QWidget> card_;
  QSize size_;
  bool closesOnOutsideTap_;
};

DialogHost::DialogHost(QWidget* root) : QObject(root), root_(root) {}

DialogHost::~DialogHost() {
  // The root deletes the barriers with its other children; nobody waits for
  // an answer any more.
  stack_.clear();
}

void DialogHost::registerDialog(DialogKind kind, Factory factory) {
  factories_[kind] = std::move(factory);
}

void DialogHost::registerValueDialog(DialogKind kind, ValueFactory factory) {
  valueFactories_[kind] = std::move(factory);
}

void DialogHost::openWith(DialogKind kind, const std::any& value, DialogDone done) {
  const auto factory = valueFactories_.find(kind);
  if (factory == valueFactories_.end()) {
    debugPrint(QStringLiteral("[dialog] no dialog registered for kind %1").arg(int(kind)));
    if (done) done(DialogAnswer::Closed);
    return;
  }
  show(kind, factory->second(value), std::move(done));
}

void DialogHost::open(DialogKind kind, DialogDone done) {
  for (qsizetype i = 0; i < stack_.size(); ++i) {
    if (stack_[i].kind != kind || !stack_[i].barrier) continue;
    Entry entry = stack_.takeAt(i);
    stack_.append(entry);
    entry.barrier->raise();
    raiseToasts();
    return;
  }
  const auto factory = factories_.find(kind);
  if (factory == factories_.end()) {
    debugPrint(QStringLiteral("[dialog] no dialog registered for kind %1").arg(int(kind)));
    if (done) done(DialogAnswer::Closed);
    return;
  }
  show(kind, factory->second(), std::move(done));
}

void DialogHost::show(DialogKind kind, const Dialog& dialog, DialogDone done) {
  auto* barrier = new DialogBarrier(this, root_, dialog);
  stack_.append({kind, barrier, std::move(done)});
  barrier->show();
  barrier->raise();
  raiseToasts();
  dialog.card->setFocus();
}

void DialogHost::raiseToasts() {
  if (auto* overlay = root_->findChild<OverlayWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    overlay->raise();
  }
}

QWidget* DialogHost::topCard() const {
  return stack_.isEmpty() || !stack_.last().barrier ? nullptr : stack_.last().barrier->card();
}

QWidget* DialogHost::cardOf(DialogKind kind) const {
  for (const Entry& entry : stack_) {
    if (entry.kind == kind && entry.barrier) return entry.barrier->card();
  }
  return nullptr;
}

void DialogHost::closeTop(DialogAnswer answer) {
  if (!stack_.isEmpty()) close(stack_.last().barrier, answer);
}

void DialogHost::closeDialogOf(QWidget* card, DialogAnswer answer) {
  if (card == nullptr) return;
  auto* barrier = dynamic_cast<DialogBarrier*>(card->parentWidget());
  if (barrier != nullptr && barrier->host() != nullptr) barrier->host()->close(barrier, answer);
}

void DialogHost::close(DialogBarrier* barrier, DialogAnswer answer) {
  for (qsizetype i = 0; i < stack_.size(); ++i) {
    if (stack_[i].barrier != barrier) continue;
    Entry entry = stack_.takeAt(i);
    if (barrier != nullptr) {
      barrier->hide();
      barrier->deleteLater();
    }
    if (entry.done) entry.done(answer);
    return;
  }
}

}  // namespace kiv::ui
