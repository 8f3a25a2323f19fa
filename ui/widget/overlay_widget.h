#pragma once

#include "common/effects.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace kiv::ui {

// How the loading indicator and the toasts look.
struct OverlayStyle {
  int indicatorSize = 45;
  int cornerRadius = 10;
  QColor background = QColor(0, 0, 0, 220);
  QColor foreground = Qt::white;
  int toastMilliseconds = 2000;
};

// The loading indicator and the toasts, drawn over the whole root page and
// every dialog. Clicks pass through to the page beneath, but for a tap on a
// toast, which dismisses it.
class OverlayWidget : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Hidden, Loading, Toast };

  explicit OverlayWidget(QWidget* parent = nullptr);

  void setStyle(const OverlayStyle& style);
  const OverlayStyle& style() const { return style_; }

  // A toast that the loading indicator covers comes back when that loading
  // ends, for what was left of its time: a message raised just before a
  // follow-up request is still read.
  void showLoading(const QString& status);
  void showToast(ToastKind kind, const QString& text);
  // Ends the loading indicator (a toast shown meanwhile stays).
  void dismissLoading();
  void dismiss();

  Mode mode() const { return mode_; }
  QString text() const { return text_; }
  ToastKind toastKind() const { return toastKind_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void present(Mode mode, const QString& text);
  void showToastFor(ToastKind kind, const QString& text, int milliseconds);
  QRect panelRect() const;
  // A toast catches taps on its panel only; the loading indicator none.
  void updateTapArea();
  // The plain text toast has no symbol over its text.
  bool hasSymbol() const { return mode_ == Mode::Loading || toastKind_ != ToastKind::Text; }
  void paintIndicator(QPainter& painter, const QRect& area) const;
  void paintToastIcon(QPainter& painter, const QRect& area) const;

  OverlayStyle style_;
  Mode mode_ = Mode::Hidden;
  QString text_;
  ToastKind toastKind_ = ToastKind::Info;
  int spinnerStep_ = 0;
  QTimer spinnerTimer_;
  QTimer toastTimer_;
  // The toast under the loading indicator, with the time it had left.
  struct CoveredToast {
    ToastKind kind;
    QString text;
    int millisecondsLeft;
  };
  std::optional<CoveredToast> covered_;
};

}  // namespace kiv::ui
