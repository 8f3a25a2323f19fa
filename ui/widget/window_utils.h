#pragma once

#include <QObject>
#include <QPointer>
#include <QProperty>

class QWidget;

namespace kiv::ui {

// The main window's size, position and maximised state.
class WindowUtil : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isWindowMaximized READ isWindowMaximized NOTIFY isWindowMaximizedChanged BINDABLE
                 bindableIsWindowMaximized)
 public:
  static constexpr int kWidth = 1200;
  static constexpr int kHeight = 720;

  explicit WindowUtil(QObject* parent = nullptr);

  // The window every WindowUtil acts on; set once when the interface starts.
  static void ensureInitialized(QWidget* window);
  static QWidget* window();

  // 1200 x 720, also the minimum, centred on its screen; the window is shown
  // and focused on the next turn of the event loop, once the interface has
  // been built into it.
  static void setWindowSize();

  // Restores a maximised window, maximises any other; the flag follows.
  void windowMaximize();

  bool isWindowMaximized() const { return isWindowMaximized_; }
  QBindable<bool> bindableIsWindowMaximized() { return &isWindowMaximized_; }

 signals:
  void isWindowMaximizedChanged();

 private:
  Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(WindowUtil, bool, isWindowMaximized_, false,
                                       &WindowUtil::isWindowMaximizedChanged)
};

}  // namespace kiv::ui
